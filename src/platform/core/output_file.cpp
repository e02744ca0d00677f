#include "platform/core/output_file.h"

#include "platform/core/platform_error.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace gpscard {
namespace {

constexpr size_t kBufferSize = 256 * 1024;

bool WriteAll(int fd, const char* data, size_t size) {
    while (size > 0) {
        const ssize_t n = ::write(fd, data, size);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        data += n;
        size -= static_cast<size_t>(n);
    }
    return true;
}

}  // namespace

OutputFile::OutputFile(const QString& path) : path_(path) {
    const QByteArray native = path.toUtf8();
    // Not O_TRUNC: the old bytes are overwritten and what is left of them is
    // cut off at Close. Emptying a file first makes ext4 give back its blocks
    // and push the new ones to disk at close, ten times the cost of writing
    // a small picture.
    if (!native.isEmpty())
        fd_ = ::open(native.constData(), O_WRONLY | O_CREAT | O_CLOEXEC, 0666);
    if (fd_ < 0)
        throw FileCreateError(path);
    struct stat info {};
    regular_ = ::fstat(fd_, &info) == 0 && S_ISREG(info.st_mode);
    buffer_.resize(kBufferSize);
}

OutputFile::~OutputFile() { Close(); }

bool OutputFile::Write(const void* data, size_t size) {
    if (fd_ < 0 || failed_)
        return false;
    const char* bytes = static_cast<const char*>(data);
    if (used_ + size > buffer_.size()) {
        if (!Flush())
            return false;
        if (size >= buffer_.size()) {
            failed_ = !WriteAll(fd_, bytes, size);
            if (!failed_)
                written_ += static_cast<off_t>(size);
            return !failed_;
        }
    }
    std::memcpy(buffer_.data() + used_, bytes, size);
    used_ += size;
    return true;
}

bool OutputFile::Flush() {
    if (used_ > 0 && !failed_) {
        failed_ = !WriteAll(fd_, buffer_.data(), used_);
        if (!failed_)
            written_ += static_cast<off_t>(used_);
    }
    used_ = 0;
    return !failed_;
}

bool OutputFile::Close() {
    if (fd_ < 0)
        return !failed_;
    Flush();
    // The file ends where this writing ended, also after a failed write.
    if (regular_ && ::ftruncate(fd_, written_) != 0)
        failed_ = true;
    if (::close(fd_) != 0)
        failed_ = true;
    fd_ = -1;
    return !failed_;
}

QByteArray JoinLinesCrLf(const QByteArrayList& lines) {
    qsizetype total = 0;
    for (const QByteArray& line : lines)
        total += line.size() + 2;
    QByteArray out;
    out.reserve(total);
    for (const QByteArray& line : lines) {
        out.append(line);
        out.append("\r\n", 2);
    }
    return out;
}

void WriteTextFile(const QString& path, const QByteArrayList& lines) {
    WriteTextBytes(path, JoinLinesCrLf(lines));
}

void WriteTextBytes(const QString& path, QByteArrayView text) {
    OutputFile file(path);
    const bool written =
        text.isEmpty() || file.Write(text.data(), static_cast<size_t>(text.size()));
    if (!file.Close() || !written)
        throw FileWriteError(path);
}

}  // namespace gpscard
