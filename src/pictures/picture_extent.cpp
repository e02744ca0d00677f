/*
 * Turns a sector range plus a tail length into one wrapping byte count.
 */
#include "pictures/picture_extent.h"

#include "platform/core/raw_device.h"

namespace gpscard {

int32_t EffectiveByteCount(int32_t startSector, int32_t endSector, int32_t endSegmentBytes) {
    // Subtracted as unsigned, since signed overflow would be undefined behaviour instead of
    // wrapping.
    const uint32_t sectors = static_cast<uint32_t>(endSector) - static_cast<uint32_t>(startSector);
    return static_cast<int32_t>(sectors * uint32_t{kSectorSize} +
                                static_cast<uint32_t>(endSegmentBytes));
}

}  // namespace gpscard
