#include "card/sector_source.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>
#include <QFile>
#include <algorithm>
#include <cerrno>

namespace gpscard {
namespace {

// Where sector n starts within a medium of `size` bytes; nothing when it
// starts at or past the end, or n is below 1.
std::optional<int64_t> SectorOffsetWithin(int64_t n, int64_t size) {
    if (n < 1 || n - 1 > size / kSectorSize) return std::nullopt;
    const int64_t offset = (n - 1) * kSectorSize;
    if (offset >= size) return std::nullopt;
    return offset;
}

}  // namespace

size_t SectorSource::BytesHeld(int64_t n) {
    if (n < 1) return 0;
    const std::optional<int64_t> size = ByteCount();
    if (!size) return kSectorSize;
    const std::optional<int64_t> offset = SectorOffsetWithin(n, *size);
    if (!offset) return 0;
    return static_cast<size_t>(std::min<int64_t>(kSectorSize, *size - *offset));
}

uint8_t* SectorSource::RunRoom(size_t bytes) {
    if (runRoom_.size() < bytes) runRoom_.resize(bytes);
    return runRoom_.data();
}

std::unique_ptr<ImageSectorSource> ImageSectorSource::Open(const QString& path) {
    const QByteArray name = QFile::encodeName(path);
    if (name.isEmpty()) return nullptr;
    int fd;
    do {
        fd = ::open(name.constData(), O_RDONLY | O_CLOEXEC);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) return nullptr;
    struct stat info {};
    if (::fstat(fd, &info) != 0 || S_ISDIR(info.st_mode)) {
        ::close(fd);
        return nullptr;
    }
    return std::unique_ptr<ImageSectorSource>(
        new ImageSectorSource(fd, int64_t{info.st_size}, path));
}

ImageSectorSource::ImageSectorSource(int fd, int64_t size, QString path)
    : fd_(fd), size_(size), path_(std::move(path)) {}

ImageSectorSource::~ImageSectorSource() {
    if (mapped_) ::munmap(const_cast<uint8_t*>(mapped_), mappedBytes_);
    ::close(fd_);
}

bool ImageSectorSource::ReadAt(int64_t offset, size_t bytes, uint8_t* out) {
    size_t got = 0;
    while (got < bytes) {
        const ssize_t r = ::pread(fd_, out + got, bytes - got, offset + int64_t(got));
        if (r < 0 && errno == EINTR) continue;
        // The file ends earlier than measured: it was cut short meanwhile.
        if (r == 0) size_ = std::min(size_, offset + int64_t(got));
        if (r <= 0) return false;
        got += static_cast<size_t>(r);
    }
    return true;
}

bool ImageSectorSource::ReadSector(int64_t n, uint8_t* buffer) {
    const std::optional<int64_t> offset = SectorOffsetWithin(n, size_);
    if (!offset) return false;
    const size_t wanted = static_cast<size_t>(std::min<int64_t>(kSectorSize, size_ - *offset));
    return ReadAt(*offset, wanted, buffer) && wanted == kSectorSize;
}

const uint8_t* ImageSectorSource::MappedRun(int64_t first, size_t bytes) {
    const std::optional<int64_t> offset = SectorOffsetWithin(first, size_);
    if (!offset || static_cast<int64_t>(bytes) > size_ - *offset) return nullptr;
    if (mapping_ == Mapping::NotTried) {
        struct stat info {};
        void* at = MAP_FAILED;
        if (::fstat(fd_, &info) == 0 && S_ISREG(info.st_mode))
            at = ::mmap(nullptr, static_cast<size_t>(size_), PROT_READ, MAP_SHARED, fd_, 0);
        mappedBytes_ = static_cast<size_t>(size_);
        mapping_ = at == MAP_FAILED ? Mapping::Failed : Mapping::Mapped;
        if (at != MAP_FAILED) mapped_ = static_cast<const uint8_t*>(at);
    }
    if (!mapped_) return nullptr;
    static const auto page = static_cast<int64_t>(::sysconf(_SC_PAGESIZE));
    const int64_t from = *offset / page * page;
    const int64_t end = *offset + static_cast<int64_t>(bytes);
    if (from < window_.from || end > window_.to) {
        // The run leaves the window. Runs that go on where the last ones
        // ended (a loop over the pictures in card order) are mapped a window
        // at a time, in one go, since left to page faults the kernel's copy
        // out of the mapping would stop every few pages; one call per window
        // instead of one per run. A run elsewhere (a picture the browser
        // shows, the next of entries spread over the card, even a little way
        // on) is read instead: mapped, it would bring in the kernel's whole
        // read-around (8 MiB here) for a few sectors. A kernel without
        // MADV_POPULATE_READ (before 5.14) refuses, and the pages come by
        // faults.
        const bool onwards =
            lastEnd_ >= 0 && *offset >= lastEnd_ - kSectorSize && *offset <= lastEnd_ + kSectorSize;
        ReleaseWindow();
        lastEnd_ = end;
        if (!onwards) return nullptr;
        window_ = {from, std::max(end, std::min(size_, from + kWindowBytes))};
        ::madvise(const_cast<uint8_t*>(mapped_) + from, static_cast<size_t>(window_.to - from),
                  MADV_POPULATE_READ);
    }
    lastEnd_ = end;
    return mapped_ + *offset;
}

void ImageSectorSource::ReleaseMappedRun(int64_t first, size_t bytes) {
    const std::optional<int64_t> offset = SectorOffsetWithin(first, size_);
    // A window is let go when its last run is done, or when a run leaves
    // it; one release of many runs costs the other processors one flush of
    // their address caches instead of one per run.
    if (mapped_ && offset && *offset + static_cast<int64_t>(bytes) >= window_.to) ReleaseWindow();
}

void ImageSectorSource::ReleaseWindow() {
    if (window_.to > window_.from)
        ::madvise(const_cast<uint8_t*>(mapped_) + window_.from,
                  static_cast<size_t>(window_.to - window_.from), MADV_DONTNEED);
    window_ = {};
}

bool ImageSectorSource::ReadRun(int64_t first, size_t bytes, uint8_t* out) {
    const std::optional<int64_t> offset = SectorOffsetWithin(first, size_);
    if (!offset || static_cast<int64_t>(bytes) > size_ - *offset) return false;
    return ReadAt(*offset, bytes, out);
}

DriveSectorSource::DriveSectorSource(DeviceReader& device, QString drive)
    : device_(device), drive_(std::move(drive)) {}

bool DriveSectorSource::ReadSector(int64_t n, uint8_t* buffer) {
    if (n < 1 || n > INT32_MAX) return false;
    return device_.ReadSector(drive_, static_cast<int32_t>(n), buffer);
}

std::optional<int64_t> DriveSectorSource::ByteCount() { return device_.DeviceSize(drive_); }

bool SectorPartRead(SectorSource& source, int64_t n, size_t bytes, bool read) {
    if (read) return true;
    if (source.IsDrive() || n < 1) return false;
    const std::optional<int64_t> size = source.ByteCount();
    // A sector starting right at the end holds none of it, and none is wanted.
    if (!size || n - 1 > *size / kSectorSize) return false;
    // Only a short end: a whole sector the image holds failed to read.
    const size_t held = source.BytesHeld(n);
    return (n - 1) * kSectorSize <= *size && held < kSectorSize && held >= bytes;
}

}  // namespace gpscard
