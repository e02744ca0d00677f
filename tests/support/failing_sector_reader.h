#pragma once

#include <unistd.h>
#include <cerrno>
#include <cstdint>

#include "platform/core/raw_device.h"

namespace gpscard::testing {

// How a device answers a read that runs over its bad sector.
enum class BadSectorRead {
    Error,     // the whole read fails
    ShortRead  // the bytes before the bad sector come, the next read fails
};

// The real reader over a file, with one sector that can't be read, as on a
// damaged card: every read that touches it fails the way `mode` says.
class FailingSectorReader : public RawDeviceReader {
public:
    FailingSectorReader(int64_t readAheadBytes, int64_t badSector, BadSectorRead mode)
        : RawDeviceReader(readAheadBytes), badSector_(badSector), mode_(mode) {}

    int reads = 0;  // calls of the read primitive

protected:
    ssize_t ReadAt(int fd, uint8_t* buffer, size_t count, int64_t offset) override {
        ++reads;
        const int64_t badStart = (badSector_ - 1) * kSectorSize;
        const int64_t badEnd = badStart + kSectorSize;
        const auto end = offset + static_cast<int64_t>(count);
        if (offset < badEnd && end > badStart) {
            if (mode_ == BadSectorRead::Error || offset >= badStart) {
                errno = EIO;
                return -1;
            }
            count = static_cast<size_t>(badStart - offset);
        }
        return RawDeviceReader::ReadAt(fd, buffer, count, offset);
    }

private:
    int64_t badSector_;
    BadSectorRead mode_;
};

}  // namespace gpscard::testing
