#pragma once

#include <cstddef>
#include <cstdint>

namespace gpscard {

// The number of scans (SOS markers) in a JPEG's bytes, counted up to
// `limit` + 1 without decoding: segments are walked as JpegWalker does,
// passing over bytes between segments up to the next marker, as a decoder's
// marker reader does.
int CountJpegScans(const uint8_t* data, size_t size, int limit);

}  // namespace gpscard
