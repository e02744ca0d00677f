#include "platform/core/raw_device.h"

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>
#include <QFile>
#include <cerrno>

namespace gpscard {
namespace {

static_assert(sizeof(off_t) == 8, "sector offsets past 2 GiB need a 64-bit off_t");

// Reads the whole sector, going on after interruptions and short reads; a
// sector that ends early (end of file) or an I/O error fails.
bool ReadFullSector(int fd, int32_t n, uint8_t* buffer) {
    off_t offset = static_cast<off_t>(n - int64_t{1}) * kSectorSize;
    size_t got = 0;
    while (got < kSectorSize) {
        const ssize_t r = ::pread(fd, buffer + got, kSectorSize - got, offset);
        if (r < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        if (r == 0) return false;
        got += static_cast<size_t>(r);
        offset += r;
    }
    return true;
}

void CloseDescriptor(int fd) {
    if (fd >= 0) ::close(fd);
}

std::optional<int64_t> DescriptorSize(int fd) {
    struct stat info {};
    if (::fstat(fd, &info) != 0) return std::nullopt;
    if (S_ISREG(info.st_mode)) return int64_t{info.st_size};
    uint64_t bytes = 0;
    if (S_ISBLK(info.st_mode) && ::ioctl(fd, BLKGETSIZE64, &bytes) == 0)
        return static_cast<int64_t>(bytes);
    return std::nullopt;
}

}  // namespace

RawDeviceReader::~RawDeviceReader() { CloseAll(); }

int RawDeviceReader::OpenDevice(const QString& device) {
    const QByteArray path = QFile::encodeName(device);
    if (path.isEmpty()) return -1;
    int fd;
    do {
        fd = ::open(path.constData(), O_RDONLY | O_CLOEXEC);
    } while (fd < 0 && errno == EINTR);
    return fd;
}

bool RawDeviceReader::ReadSector(const QString& device, int32_t n, uint8_t* buffer) {
    if (n < 1) return false;
    if (sessionDepth_ == 0) {
        const int fd = OpenDevice(device);
        if (fd < 0) return false;
        const bool ok = ReadFullSector(fd, n, buffer);
        CloseDescriptor(fd);
        return ok;
    }
    auto it = open_.find(device);
    if (it == open_.end()) it = open_.insert(device, OpenDevice(device));
    return it.value() >= 0 && ReadFullSector(it.value(), n, buffer);
}

std::optional<int64_t> RawDeviceReader::DeviceSize(const QString& device) {
    if (sessionDepth_ == 0) {
        const int fd = OpenDevice(device);
        if (fd < 0) return std::nullopt;
        const std::optional<int64_t> size = DescriptorSize(fd);
        CloseDescriptor(fd);
        return size;
    }
    auto it = open_.find(device);
    if (it == open_.end()) it = open_.insert(device, OpenDevice(device));
    if (it.value() < 0) return std::nullopt;
    return DescriptorSize(it.value());
}

void RawDeviceReader::BeginSession() { ++sessionDepth_; }

void RawDeviceReader::EndSession() {
    if (sessionDepth_ == 0) return;
    if (--sessionDepth_ == 0) CloseAll();
}

void RawDeviceReader::CloseAll() {
    for (int fd : std::as_const(open_)) CloseDescriptor(fd);
    open_.clear();
}

}  // namespace gpscard
