#pragma once

#include <cstddef>
#include <cstdint>

namespace gpscard {

// How many bytes of a picture's last sector go into its file for the last
// byte index given: none for a negative index, the whole sector and nothing
// more for an index above 511.
size_t LastSectorBytes(int32_t lastByteIndex);

// The byte count the effective transfer rate is measured on:
// (EndSector - StartSector) * 512 + EndSegmentBytes, in 32-bit arithmetic
// that wraps as the card's integers do.
int32_t EffectiveByteCount(int32_t startSector, int32_t endSector, int32_t endSegmentBytes);

}  // namespace gpscard
