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

OutputFile::OutputFile(const QString& path, Replace replace) : path_(path) {
    const QByteArray native = path.toUtf8();
    const int flags = O_WRONLY | O_CREAT | O_CLOEXEC | (replace == Replace::Truncate ? O_TRUNC : 0);
    if (!native.isEmpty())
        fd_ = ::open(native.constData(), flags, 0666);
    if (fd_ < 0)
        throw FileCreateError(path);
    struct stat info {};
    cutAtClose_ = replace == Replace::InPlace && ::fstat(fd_, &info) == 0 && S_ISREG(info.st_mode);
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
    if (cutAtClose_ && ::ftruncate(fd_, written_) != 0)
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

void WriteTextBytes(const QString& path, QByteArrayView text) {
    OutputFile file(path);
    const bool written =
        text.isEmpty() || file.Write(text.data(), static_cast<size_t>(text.size()));
    if (!file.Close() || !written)
        throw FileWriteError(path);
}

}  // namespace gpscard
