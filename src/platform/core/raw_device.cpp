/*
 * Reads numbered sectors from a device or file, either with one open and close per call or, within
 * a session, through descriptors kept in a hash by device name. In a session, ReadSector first
 * looks in the device's loaded block, then loads a new block if the sectors are being read in
 * sequence, and otherwise reads the one sector. ReadRun goes past the block into the caller's
 * memory, but shares the mark that keeps a failed block from being read whole again. The outermost
 * EndSession closes the descriptors and forgets blocks and marks.
 */
#include "platform/core/raw_device.h"

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>
#include <QFile>
#include <algorithm>
#include <cerrno>
#include <cstring>

namespace gpscard {
namespace {

static_assert(sizeof(off_t) == 8, "sector offsets past 2 GiB need a 64-bit off_t");

void CloseDescriptor(int fd) {
    if (fd >= 0) ::close(fd);
}

std::optional<int64_t> DescriptorSize(int fd) {
    struct stat info {};
    if (::fstat(fd, &info) != 0) return std::nullopt;
    if (S_ISREG(info.st_mode)) return int64_t{info.st_size};
    // fstat reports no useful length for a block device, so its capacity is asked of the kernel.
    uint64_t bytes = 0;
    if (S_ISBLK(info.st_mode) && ::ioctl(fd, BLKGETSIZE64, &bytes) == 0)
        return static_cast<int64_t>(bytes);
    return std::nullopt;
}

// Sectors count from 1: sector 1 starts at byte 0, sector 3 at byte 1024.
int64_t SectorOffset(int64_t n) { return (n - 1) * kSectorSize; }

}  // namespace

// At least one sector per block, since the block arithmetic divides by this number. The default of
// 1 MiB gives 2048.
RawDeviceReader::RawDeviceReader(int64_t readAheadBytes)
    : sectorsPerBlock_(std::max<int64_t>(1, readAheadBytes / kSectorSize)) {}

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

ssize_t RawDeviceReader::ReadAt(int fd, uint8_t* buffer, size_t count, int64_t offset) {
    return ::pread(fd, buffer, count, static_cast<off_t>(offset));
}

// Reads the whole sector, going on after interruptions and short reads; a
// sector that ends early (end of file) or an I/O error fails.
bool RawDeviceReader::ReadWholeSector(int fd, int64_t n, uint8_t* buffer) {
    int64_t offset = SectorOffset(n);
    size_t got = 0;
    while (got < kSectorSize) {
        const ssize_t r = ReadAt(fd, buffer + got, kSectorSize - got, offset);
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

// Reads the block that starts at sector `blockFirst`. A read that fails, or
// comes short before the device's end, marks the block for reading sector by
// sector; a short read at the end keeps the whole sectors it brought.
void RawDeviceReader::LoadBlock(OpenedDevice& open, int64_t blockFirst) {
    const auto blockBytes = static_cast<size_t>(sectorsPerBlock_ * kSectorSize);
    open.block.resize(blockBytes);
    // The buffer is about to be overwritten, so the old block is disowned first; a failure below
    // then can't leave stale sectors to be handed out.
    open.blockFirst = 0;
    open.blockSectors = 0;
    int64_t offset = SectorOffset(blockFirst);
    size_t got = 0;
    while (got < blockBytes) {
        const ssize_t r = ReadAt(open.fd, open.block.data() + got, blockBytes - got, offset);
        if (r < 0 && errno == EINTR) continue;
        if (r < 0) {
            open.failedBlockFirst = blockFirst;
            return;
        }
        if (r == 0) break;
        got += static_cast<size_t>(r);
        offset += r;
    }
    if (got < blockBytes) {
        const std::optional<int64_t> size = DescriptorSize(open.fd);
        // `offset` now stands just past the last byte read. A size beyond it means the read
        // stopped inside the device; a size that can't be told counts as a failure too.
        if (!size || *size > offset) {
            open.failedBlockFirst = blockFirst;
            return;
        }
    }
    open.blockFirst = blockFirst;
    open.blockSectors = static_cast<int64_t>(got / kSectorSize);
}

bool RawDeviceReader::ReadInSession(OpenedDevice& open, int64_t n, uint8_t* buffer) {
    // lastSector starts at 0, so sector 1 read first already counts as the next in a run. It is
    // updated even when the read then fails, which keeps a run going across bad sectors.
    const bool following = n == open.lastSector + 1;
    open.lastSector = n;
    if (open.blockFirst > 0 && n >= open.blockFirst && n < open.blockFirst + open.blockSectors) {
        std::memcpy(buffer, open.block.data() + (n - open.blockFirst) * kSectorSize, kSectorSize);
        sectorsOfLastRead_ = 0;
        return true;
    }
    // Rounds down to the block's first sector: with 2048 sectors per block, sector 2048 gives 1,
    // sector 2049 gives 2049 and sector 5000 gives 4097.
    const int64_t blockFirst = (n - 1) / sectorsPerBlock_ * sectorsPerBlock_ + 1;
    // Only a run of sectors is worth a block; a block read once and found
    // wanting is not read whole again.
    if (following && sectorsPerBlock_ > 1 && blockFirst != open.failedBlockFirst &&
        blockFirst != open.blockFirst) {
        LoadBlock(open, blockFirst);
        if (open.blockFirst == blockFirst && n < blockFirst + open.blockSectors) {
            std::memcpy(buffer, open.block.data() + (n - blockFirst) * kSectorSize, kSectorSize);
            sectorsOfLastRead_ = static_cast<int>(open.blockSectors);
            return true;
        }
    }
    sectorsOfLastRead_ = 1;
    return ReadWholeSector(open.fd, n, buffer);
}

// A failed open is stored as well, with fd -1, so the device is not tried again until the session
// ends. The reference points into the hash and must not be kept across a call that may insert
// another device.
RawDeviceReader::OpenedDevice& RawDeviceReader::Opened(const QString& device) {
    auto it = open_.find(device);
    if (it == open_.end()) {
        OpenedDevice opened;
        opened.fd = OpenDevice(device);
        it = open_.insert(device, std::move(opened));
    }
    return it.value();
}

bool RawDeviceReader::ReadSector(const QString& device, int32_t n, uint8_t* buffer) {
    sectorsOfLastRead_ = 1;
    if (n < 1) return false;
    if (sessionDepth_ == 0) {
        const int fd = OpenDevice(device);
        if (fd < 0) return false;
        const bool ok = ReadWholeSector(fd, n, buffer);
        CloseDescriptor(fd);
        return ok;
    }
    OpenedDevice& open = Opened(device);
    return open.fd >= 0 && ReadInSession(open, n, buffer);
}

bool RawDeviceReader::ReadRun(const QString& device, int64_t first, size_t bytes, uint8_t* out) {
    if (sessionDepth_ == 0 || sectorsPerBlock_ == 1 || first < 1) return false;
    OpenedDevice& open = Opened(device);
    if (open.fd < 0) return false;
    int64_t offset = SectorOffset(first);
    size_t got = 0;
    while (got < bytes) {
        const ssize_t r = ReadAt(open.fd, out + got, bytes - got, offset);
        if (r < 0 && errno == EINTR) continue;
        if (r < 0) {
            // Its sectors are read one by one next; the block around them
            // would only fail again, and on a damaged card each failure is slow.
            const int64_t blockFirst = (first - 1) / sectorsPerBlock_ * sectorsPerBlock_ + 1;
            // The last sector the run touches: 1024 bytes from sector 2049 end in sector 2050. A
            // run reaching into the next block marks neither, as the error doesn't tell which of
            // them failed.
            const int64_t runLast = first + static_cast<int64_t>(bytes - 1) / kSectorSize;
            if (runLast < blockFirst + sectorsPerBlock_) open.failedBlockFirst = blockFirst;
            return false;
        }
        if (r == 0) return false;
        got += static_cast<size_t>(r);
        offset += r;
    }
    return true;
}

std::optional<int64_t> RawDeviceReader::DeviceSize(const QString& device) {
    if (sessionDepth_ == 0) {
        const int fd = OpenDevice(device);
        if (fd < 0) return std::nullopt;
        const std::optional<int64_t> size = DescriptorSize(fd);
        CloseDescriptor(fd);
        return size;
    }
    const OpenedDevice& open = Opened(device);
    if (open.fd < 0) return std::nullopt;
    return DescriptorSize(open.fd);
}

void RawDeviceReader::BeginSession() { ++sessionDepth_; }

void RawDeviceReader::EndSession() {
    // An EndSession without its BeginSession is ignored, so the depth never goes below zero.
    if (sessionDepth_ == 0) return;
    if (--sessionDepth_ == 0) CloseAll();
}

void RawDeviceReader::CloseAll() {
    for (const OpenedDevice& open : std::as_const(open_)) CloseDescriptor(open.fd);
    open_.clear();
}

}  // namespace gpscard
