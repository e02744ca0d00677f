#pragma once

#include <cstddef>
#include <cstdint>

namespace gpscard {

// The byte count the effective transfer rate is measured on:
// (EndSector - StartSector) * 512 + EndSegmentBytes, in 32-bit arithmetic
// that wraps as the card's integers do.
int32_t EffectiveByteCount(int32_t startSector, int32_t endSector, int32_t endSegmentBytes);

}  // namespace gpscard
