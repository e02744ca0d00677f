// Preloaded into a program under test: every pread of the file or block
// device named by GPSCARD_FAILING_FILE that touches sector
// GPSCARD_FAILING_SECTOR (counted from 1, 512 bytes each) fails with EIO, as
// a damaged card's read does. Other reads go to the C library.
#include <dlfcn.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdlib>

namespace {

using PreadFunction = ssize_t (*)(int, void*, size_t, off_t);

struct BadSector {
    bool known = false;
    bool blockDevice = false;
    dev_t device = 0;  // of a block device: the device itself
    ino_t inode = 0;
    int64_t begin = 0, end = 0;  // byte range
};

const BadSector& Bad() {
    static const BadSector bad = [] {
        BadSector b;
        const char* file = std::getenv("GPSCARD_FAILING_FILE");
        const char* sector = std::getenv("GPSCARD_FAILING_SECTOR");
        struct stat info {};
        if (!file || !sector || ::stat(file, &info) != 0) return b;
        b.known = true;
        b.blockDevice = S_ISBLK(info.st_mode);
        b.device = b.blockDevice ? info.st_rdev : info.st_dev;
        b.inode = info.st_ino;
        b.begin = (std::strtoll(sector, nullptr, 10) - 1) * 512;
        b.end = b.begin + 512;
        return b;
    }();
    return bad;
}

bool Fails(int fd, size_t count, off_t offset) {
    const BadSector& bad = Bad();
    struct stat info {};
    if (!bad.known || count == 0 || ::fstat(fd, &info) != 0) return false;
    const bool same = bad.blockDevice ? S_ISBLK(info.st_mode) && info.st_rdev == bad.device
                                      : info.st_dev == bad.device && info.st_ino == bad.inode;
    if (!same) return false;
    return offset < bad.end && offset + static_cast<int64_t>(count) > bad.begin;
}

ssize_t Forward(const char* name, int fd, void* buffer, size_t count, off_t offset) {
    if (Fails(fd, count, offset)) {
        errno = EIO;
        return -1;
    }
    const auto real = reinterpret_cast<PreadFunction>(::dlsym(RTLD_NEXT, name));
    return real(fd, buffer, count, offset);
}

}  // namespace

extern "C" ssize_t pread(int fd, void* buffer, size_t count, off_t offset) {
    return Forward("pread", fd, buffer, count, offset);
}

extern "C" ssize_t pread64(int fd, void* buffer, size_t count, off_t offset) {
    return Forward("pread64", fd, buffer, count, offset);
}
