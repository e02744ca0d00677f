// Preloaded into a program under test: every pread of the file or block
// device named by GPSCARD_FAILING_FILE that touches one of the sectors
// GPSCARD_FAILING_SECTOR names (counted from 1, 512 bytes each: "4", or
// spans "4-9,30-77") fails with EIO, as a damaged card's read does. With
// GPSCARD_FAILED_READS naming a file, each failed read adds a line to it:
// its first and last sector. Other reads go to the C library.
#include <dlfcn.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

using PreadFunction = ssize_t (*)(int, void*, size_t, off_t);

struct BadSectors {
    bool known = false;
    bool blockDevice = false;
    dev_t device = 0;  // of a block device: the device itself
    ino_t inode = 0;
    std::vector<std::pair<int64_t, int64_t>> spans;  // byte ranges, end excluded
    int log = -1;
};

const BadSectors& Bad() {
    static const BadSectors bad = [] {
        BadSectors b;
        const char* file = std::getenv("GPSCARD_FAILING_FILE");
        const char* sectors = std::getenv("GPSCARD_FAILING_SECTOR");
        struct stat info {};
        if (!file || !sectors || ::stat(file, &info) != 0) return b;
        b.known = true;
        b.blockDevice = S_ISBLK(info.st_mode);
        b.device = b.blockDevice ? info.st_rdev : info.st_dev;
        b.inode = info.st_ino;
        for (const char* at = sectors; *at;) {
            char* end = nullptr;
            const int64_t first = std::strtoll(at, &end, 10);
            int64_t last = first;
            if (*end == '-') last = std::strtoll(end + 1, &end, 10);
            b.spans.emplace_back((first - 1) * 512, last * 512);
            at = *end == ',' ? end + 1 : end + (*end != '\0');
        }
        if (const char* log = std::getenv("GPSCARD_FAILED_READS"))
            b.log = ::open(log, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
        return b;
    }();
    return bad;
}

bool Fails(int fd, size_t count, off_t offset) {
    const BadSectors& bad = Bad();
    struct stat info {};
    if (!bad.known || count == 0 || ::fstat(fd, &info) != 0) return false;
    const bool same = bad.blockDevice ? S_ISBLK(info.st_mode) && info.st_rdev == bad.device
                                      : info.st_dev == bad.device && info.st_ino == bad.inode;
    if (!same) return false;
    for (const auto& [begin, end] : bad.spans)
        if (offset < end && offset + static_cast<int64_t>(count) > begin) return true;
    return false;
}

void Tell(size_t count, off_t offset) {
    const int log = Bad().log;
    if (log < 0) return;
    char line[64];
    const int n =
        std::snprintf(line, sizeof line, "%lld %lld\n", static_cast<long long>(offset / 512 + 1),
                      static_cast<long long>((offset + static_cast<off_t>(count) - 1) / 512 + 1));
    if (n > 0) (void)!::write(log, line, static_cast<size_t>(n));
}

ssize_t Forward(const char* name, int fd, void* buffer, size_t count, off_t offset) {
    if (Fails(fd, count, offset)) {
        Tell(count, offset);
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
