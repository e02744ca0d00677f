#include "library/verified_copy.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <QFile>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "platform/core/folders.h"
#include "platform/core/output_file.h"
#include "platform/core/platform_error.h"

namespace gpscard {
namespace {

// O_DIRECT wants buffers, offsets and sizes aligned to the device's logical
// block; 4 KiB is that or a multiple of it everywhere.
constexpr size_t kAlign = 4096;
constexpr size_t kChunk = 4 << 20;

struct FreeDeleter {
    void operator()(void* p) const { std::free(p); }
};

QString ErrorText(int error) { return QString::fromLocal8Bit(std::strerror(error)); }

// A descriptor that reads the file from the disk.
int OpenFromDisk(const QByteArray& native) {
    const int fd = ::open(native.constData(), O_RDONLY | O_DIRECT | O_NOFOLLOW | O_CLOEXEC);
    if (fd >= 0 || errno != EINVAL) return fd;
    // No O_DIRECT here (tmpfs, some FUSE file systems): the file's pages are
    // dropped from the cache instead, once they are surely on the disk.
    const int plain = ::open(native.constData(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (plain < 0) return plain;
    ::fdatasync(plain);
    ::posix_fadvise(plain, 0, 0, POSIX_FADV_DONTNEED);
    return plain;
}

}  // namespace

bool ReadsBackAs(const QString& path, const QByteArray& bytes, QString* why) {
    const auto fail = [why](QString text) {
        if (why) *why = std::move(text);
        return false;
    };
    const int fd = OpenFromDisk(QFile::encodeName(path));
    if (fd < 0) return fail(QStringLiteral("cannot be opened to read back: ") + ErrorText(errno));
    struct stat info {};
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode) || info.st_size != bytes.size()) {
        ::close(fd);
        return fail(QStringLiteral("reads back with %1 bytes, not %2")
                        .arg(int64_t{info.st_size})
                        .arg(bytes.size()));
    }
    std::unique_ptr<char, FreeDeleter> buffer(
        static_cast<char*>(std::aligned_alloc(kAlign, kChunk)));
    qsizetype done = 0;
    for (;;) {
        const ssize_t got = ::pread(fd, buffer.get(), kChunk, done);
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) {
            const int error = errno;
            ::close(fd);
            return fail(
                QStringLiteral("read back failed at byte %1: %2").arg(done).arg(ErrorText(error)));
        }
        if (got == 0) break;
        if (done + got > bytes.size() ||
            std::memcmp(buffer.get(), bytes.constData() + done, size_t(got)) != 0) {
            ::close(fd);
            return fail(QStringLiteral("reads back different from byte %1 on").arg(done));
        }
        done += got;
    }
    ::close(fd);
    if (done != bytes.size())
        return fail(QStringLiteral("reads back %1 of its %2 bytes").arg(done).arg(bytes.size()));
    return true;
}

bool SyncFolders(const QStringList& folders) {
    QStringList all;
    for (const QString& folder : folders) {
        all << folder;
        const qsizetype slash = folder.lastIndexOf(u'/');
        all << (slash > 0 ? folder.left(slash) : QStringLiteral("."));
    }
    all.removeDuplicates();
    for (const QString& folder : all) {
        const int fd =
            ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        const bool synced = fd >= 0 && ::fsync(fd) == 0;
        if (fd >= 0) ::close(fd);
        if (!synced) return false;
    }
    return true;
}

VerifiedCopy WriteVerified(const QString& root, const QString& relative, const QByteArray& bytes,
                           bool syncFolder) {
    const QString path = root + u'/' + relative;
    // Before anything is read or adopted: no folder below root may be a link.
    const qsizetype slash = relative.lastIndexOf(u'/');
    if (const int error =
            MakeFoldersBelow(root, slash > 0 ? relative.left(slash) : QString(), false))
        return {VerifiedCopy::Kind::Failed, error,
                QStringLiteral("cannot make its folder: ") + ErrorText(error)};
    const QByteArray native = QFile::encodeName(path);
    struct stat info {};
    if (::lstat(native.constData(), &info) == 0) {
        // A file the catalog doesn't know of yet with exactly these bytes is
        // the one a run that ended early wrote: synced and kept.
        if (!S_ISREG(info.st_mode) || info.st_size != bytes.size())
            return {VerifiedCopy::Kind::Taken, 0, {}};
        const int fd = ::open(native.constData(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
        const bool synced = fd >= 0 && ::fsync(fd) == 0;
        if (fd >= 0) ::close(fd);
        if (synced && ReadsBackAs(path, bytes)) return {VerifiedCopy::Kind::Adopted, 0, {}};
        return {VerifiedCopy::Kind::Taken, 0, {}};
    }
    {
        std::unique_ptr<OutputFile> file;
        try {
            file = std::make_unique<OutputFile>(
                path, OutputFile::Replace::Never,
                syncFolder ? OutputFile::Sync::Yes : OutputFile::Sync::DataOnly);
        } catch (const PlatformError&) {
            const int error = errno;
            if (error == EEXIST) return {VerifiedCopy::Kind::Taken, 0, {}};
            return {VerifiedCopy::Kind::Failed, error,
                    QStringLiteral("cannot be made: ") + ErrorText(error)};
        }
        errno = 0;
        if (!file->Write(bytes.constData(), size_t(bytes.size())) || !file->Close()) {
            const int error = errno;
            if (file->NameTaken()) return {VerifiedCopy::Kind::Taken, 0, {}};
            return {VerifiedCopy::Kind::Failed, error,
                    QStringLiteral("could not be written whole and synced") +
                        (error ? QStringLiteral(": ") + ErrorText(error) : QString())};
        }
    }
    QString why;
    if (ReadsBackAs(path, bytes, &why)) return {VerifiedCopy::Kind::Written, 0, {}};
    // Ours, and wrong: it must not pass for the picture in a later run.
    ::unlink(native.constData());
    return {VerifiedCopy::Kind::Mismatch, 0, why};
}

}  // namespace gpscard
