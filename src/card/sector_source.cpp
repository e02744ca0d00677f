#include "card/sector_source.h"

#include <algorithm>
#include <cstring>

#include "platform/core/raw_device.h"

namespace gpscard {

bool ReadImageSector(const QByteArray& image, int32_t n, uint8_t* buffer) {
    if (n < 1)
        return false;
    const int64_t offset = (static_cast<int64_t>(n) - 1) * kSectorSize;
    const int64_t size = image.size();
    if (offset >= size)
        return false;
    const int64_t available = std::min<int64_t>(kSectorSize, size - offset);
    std::memcpy(buffer, image.constData() + offset, static_cast<size_t>(available));
    return available == kSectorSize;
}

}  // namespace gpscard
