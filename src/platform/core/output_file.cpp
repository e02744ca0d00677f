#include "platform/core/output_file.h"

#include "platform/core/pending_files.h"
#include "platform/core/platform_error.h"

#include <fcntl.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>
#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>

namespace gpscard {
namespace {

constexpr size_t kBufferSize = 256 * 1024;
// Pieces this large are written without the buffer.
constexpr size_t kDirectWrite = 64 * 1024;

// Writes all of it; 0, or the error that ended the writing.
int WriteAll(int fd, const char* data, size_t size) {
    while (size > 0) {
        const ssize_t n = ::write(fd, data, size);
        if (n < 0) {
            if (errno == EINTR) continue;
            return errno;
        }
        if (n == 0) return EIO;
        data += n;
        size -= static_cast<size_t>(n);
    }
    return 0;
}

// Temporary names stay within NAME_MAX: a long final name is cut short in
// its temporary name.
constexpr qsizetype kMaxBaseInTemporary = 200;

QByteArray TemporaryName(const QByteArray& native) {
    static constexpr char kLetters[] =
        "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    const qsizetype slash = native.lastIndexOf('/');
    const QByteArray folder = slash < 0 ? QByteArray() : native.left(slash + 1);
    const QByteArray base = native.mid(slash + 1).left(kMaxBaseInTemporary);
    uint8_t random[6] = {};
    if (::getrandom(random, sizeof random, 0) != static_cast<ssize_t>(sizeof random)) {
        const auto seed =
            static_cast<uint64_t>(::getpid()) * 2654435761u ^
            static_cast<uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count());
        for (size_t i = 0; i < sizeof random; ++i)
            random[i] = static_cast<uint8_t>(seed >> (8 * i));
    }
    QByteArray name = folder + '.' + base + '.';
    for (const uint8_t r : random) name += kLetters[r % (sizeof kLetters - 1)];
    return name + ".part";
}

QByteArray FolderOf(const QByteArray& native) {
    const qsizetype slash = native.lastIndexOf('/');
    return slash < 0 ? QByteArray(".") : native.left(std::max<qsizetype>(slash, 1));
}

// The file is complete under its name by now; a folder that can't be flushed
// only leaves the new name to the kernel's own time.
void SyncFolder(const QByteArray& native) {
    const int folderFd = ::open(FolderOf(native).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folderFd >= 0) {
        ::fsync(folderFd);
        ::close(folderFd);
    }
}

}  // namespace

OutputFile::OutputFile(const QString& path, Replace replace, Sync sync)
    : path_(path),
      native_(path.toUtf8()),
      sync_(sync != Sync::No),
      syncFolder_(sync == Sync::Yes),
      replaces_(replace != Replace::Never) {
    struct stat info {};
    // A name that can't be a file, or a folder under it, is refused before
    // anything is written; a folder is never replaced.
    const bool exists = !native_.isEmpty() && ::lstat(native_.constData(), &info) == 0;
    if (native_.isEmpty() || (!exists && errno != ENOENT) || (exists && S_ISDIR(info.st_mode)))
        throw FileCreateError(path);
    if (exists && !replaces_) {
        errno = EEXIST;
        throw FileCreateError(path);
    }
    if (replace == Replace::InPlace && exists && S_ISREG(info.st_mode) && OpenInPlace(native_))
        return;
    // Also a name that exists is written without a name first: it gets a
    // short-lived one only at Close, to be renamed over the old file, so
    // that a program killed while writing leaves nothing behind.
    if (!OpenUnnamed(native_)) OpenTemporary(native_);
}

bool OutputFile::OpenInPlace(const QByteArray& native) {
    // The name was a regular file a moment ago; if it has become something
    // else, it is neither followed nor opened for long.
    fd_ = ::open(native.constData(), O_WRONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    struct stat info {};
    // A second name for the same file would see the new bytes too.
    if (fd_ >= 0 && (::fstat(fd_, &info) != 0 || !S_ISREG(info.st_mode) || info.st_nlink != 1)) {
        ::close(fd_);
        fd_ = -1;
    }
    if (fd_ < 0) return false;
    ::fcntl(fd_, F_SETFL, ::fcntl(fd_, F_GETFL) & ~O_NONBLOCK);
    cutAtClose_ = true;
    return true;
}

bool OutputFile::OpenUnnamed(const QByteArray& native) {
    // The file is named when complete, through its /proc link where the
    // kernel won't link the descriptor itself.
    static const bool procFds = ::access("/proc/self/fd", X_OK) == 0;
    if (!procFds) return false;
    fd_ = ::open(FolderOf(native).constData(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666);
    unnamed_ = fd_ >= 0;
    return unnamed_;
}

namespace {

// Gives the unnamed file `fd` the name `name`. The descriptor itself is
// linked where the kernel lets a program without privileges do so (Linux
// 6.10 on), which spares the lookup of its /proc link; elsewhere it goes
// through that link.
int LinkUnnamed(int fd, const char* name) {
    static std::atomic<bool> byDescriptor{true};
    if (byDescriptor.load(std::memory_order_relaxed)) {
        if (::linkat(fd, "", AT_FDCWD, name, AT_EMPTY_PATH) == 0) return 0;
        if (errno != ENOENT && errno != EPERM && errno != EINVAL) return -1;
        byDescriptor.store(false, std::memory_order_relaxed);
    }
    char self[32];
    std::snprintf(self, sizeof self, "/proc/self/fd/%d", fd);
    return ::linkat(AT_FDCWD, self, AT_FDCWD, name, AT_SYMLINK_FOLLOW);
}

}  // namespace

bool OutputFile::NameUnnamed() {
    if (LinkUnnamed(fd_, native_.constData()) == 0) {
        linked_ = true;
        return true;
    }
    if (errno != EEXIST) return false;
    if (!replaces_) {
        nameTaken_ = true;
        return false;
    }
    // The name stands (an old file, or one made meanwhile): the file gets a
    // short-lived name of its own and is renamed over it at once, so that
    // the short-lived name stands for no more than the two calls.
    // Renamed over an old file, a file whose blocks are not placed yet has
    // them placed inside the rename (ext4), which a kill may cut short with
    // the short-lived name left; they are placed before, outside it.
    ::sync_file_range(fd_, 0, 0, SYNC_FILE_RANGE_WRITE);
    // The old file is held (by a path descriptor, which opens nothing) so
    // that freeing its blocks falls after the rename, when it is let go,
    // not inside it.
    const int old = ::open(native_.constData(), O_PATH | O_NOFOLLOW | O_CLOEXEC);
    bool renamed = false;
    for (int attempt = 0; attempt < 100; ++attempt) {
        const QByteArray temporary = TemporaryName(native_);
        if (LinkUnnamed(fd_, temporary.constData()) == 0) {
            const int place = AddPendingFile(temporary.constData());
            renamed = ::rename(temporary.constData(), native_.constData()) == 0;
            if (!renamed) ::unlink(temporary.constData());
            DropPendingFile(place);
            break;
        }
        if (errno != EEXIST) break;
    }
    if (old >= 0) ::close(old);
    linked_ = renamed;
    return renamed;
}

void OutputFile::OpenTemporary(const QByteArray& native) {
    for (int attempt = 0; attempt < 100 && fd_ < 0; ++attempt) {
        temporary_ = TemporaryName(native);
        fd_ = ::open(temporary_.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                     0666);
        if (fd_ < 0 && errno != EEXIST) break;
    }
    if (fd_ < 0) throw FileCreateError(path_);
    pendingPlace_ = AddPendingFile(temporary_.constData());
}

OutputFile::~OutputFile() {
    if (fd_ < 0) return;
    if (temporary_.isEmpty() && !unnamed_) {
        Close();
        return;
    }
    // An unnamed file goes with its descriptor.
    ::close(fd_);
    fd_ = -1;
    if (!unnamed_) Finish(false);
}

bool OutputFile::Write(const void* data, size_t size) {
    if (fd_ < 0 || failed_) return false;
    if (size == 0) return true;  // an empty piece may come without a place
    const char* bytes = static_cast<const char*>(data);
    // A large piece goes straight to the file: copying it into the buffer
    // first would only cost time.
    if (used_ + size > kBufferSize || (used_ == 0 && size >= kDirectWrite)) {
        if (!Flush()) return false;
        if (size >= kDirectWrite) {
            failed_ = WriteAll(fd_, bytes, size) != 0;
            if (!failed_) Wrote(size);
            return !failed_;
        }
    }
    // Made on the first small write: a file written in large pieces needs none.
    if (!buffer_) buffer_ = std::make_unique_for_overwrite<char[]>(kBufferSize);
    std::memcpy(buffer_.get() + used_, bytes, size);
    used_ += size;
    return true;
}

bool OutputFile::WriteMapped(const void* data, size_t size) {
    if (fd_ < 0 || failed_ || !Flush()) return false;
    const int error = WriteAll(fd_, static_cast<const char*>(data), size);
    if (error == 0) {
        Wrote(size);
        return true;
    }
    // The mapping could not be read: what came of it is taken back.
    if (error != EFAULT || ::ftruncate(fd_, written_) != 0 ||
        ::lseek(fd_, written_, SEEK_SET) != written_)
        failed_ = true;
    return false;
}

void OutputFile::Wrote(size_t size) {
    // A file flushed at its close goes to the disk as it is written.
    if (sync_) writeback_.Wrote(fd_, written_, static_cast<int64_t>(size));
    written_ += static_cast<off_t>(size);
}

bool OutputFile::Flush() {
    if (used_ > 0 && !failed_) {
        failed_ = WriteAll(fd_, buffer_.get(), used_) != 0;
        if (!failed_) Wrote(used_);
    }
    used_ = 0;
    return !failed_;
}

bool OutputFile::KeepModeOfFinalName() {
    if (fd_ < 0) return false;
    struct stat old {};
    if (::lstat(native_.constData(), &old) != 0 || !S_ISREG(old.st_mode)) return true;
    // The owner first: a change of owner clears the mode's special bits.
    if (::fchown(fd_, old.st_uid, old.st_gid) != 0) (void)!::fchown(fd_, uid_t(-1), old.st_gid);
    return ::fchmod(fd_, old.st_mode & 0777) == 0;
}

bool OutputFile::Close() {
    if (fd_ < 0) return !failed_;
    Flush();
    // The file ends where this writing ended, also after a failed write.
    if (cutAtClose_ && ::ftruncate(fd_, written_) != 0) failed_ = true;
    if (sync_ && !failed_ && ::fsync(fd_) != 0) failed_ = true;
    if (unnamed_ && !failed_ && !NameUnnamed()) failed_ = true;
    if (::close(fd_) != 0) failed_ = true;
    fd_ = -1;
    if (!temporary_.isEmpty()) {
        Finish(!failed_);
    } else if (linked_) {
        if (failed_)
            ::unlink(native_.constData());
        else if (syncFolder_)
            SyncFolder(native_);
    }
    return !failed_;
}

// The temporary file to its final name: renamed over what is there, or,
// when nothing may be replaced, linked where the name is still free.
bool OutputFile::PutUnderName() {
    if (replaces_) return ::rename(temporary_.constData(), native_.constData()) == 0;
    if (::renameat2(AT_FDCWD, temporary_.constData(), AT_FDCWD, native_.constData(),
                    RENAME_NOREPLACE) == 0)
        return true;
    // File systems without the flag (FAT through FUSE, some network ones)
    // still refuse a link onto a name that exists.
    if (errno == EINVAL || errno == ENOSYS || errno == ENOTSUP) {
        if (::link(temporary_.constData(), native_.constData()) == 0) {
            ::unlink(temporary_.constData());
            return true;
        }
        // Without hard links there is no way that can't replace.
        if (errno == EPERM || errno == ENOTSUP) {
            struct stat info {};
            if (::lstat(native_.constData(), &info) != 0 && errno == ENOENT)
                return ::rename(temporary_.constData(), native_.constData()) == 0;
            errno = EEXIST;
        }
    }
    if (errno == EEXIST) nameTaken_ = true;
    return false;
}

void OutputFile::Finish(bool keep) {
    if (keep && !PutUnderName()) {
        failed_ = true;
        keep = false;
    }
    if (!keep) ::unlink(temporary_.constData());
    DropPendingFile(pendingPlace_);
    pendingPlace_ = -1;
    if (keep && syncFolder_) SyncFolder(native_);
}

void WriteTextBytes(const QString& path, QByteArrayView text) {
    OutputFile file(path);
    const bool written =
        text.isEmpty() || file.Write(text.data(), static_cast<size_t>(text.size()));
    if (!file.Close() || !written) throw FileWriteError(path);
}

}  // namespace gpscard
