#include "pictures/jpeg_scans.h"

#include <cstring>

namespace gpscard {
namespace {

bool IsStandalone(uint8_t marker) {
    return marker == 0x01 || marker == 0xD8 || marker == 0xD9 || (marker >= 0xD0 && marker <= 0xD7);
}

// The position of the next marker at or after `at` in entropy-coded data: an
// 0xFF followed by neither a stuffed zero, a fill 0xFF nor a restart.
size_t NextMarker(const uint8_t* data, size_t size, size_t at) {
    while (at + 1 < size) {
        const void* found = std::memchr(data + at, 0xFF, size - at - 1);
        if (!found) return size;
        at = static_cast<size_t>(static_cast<const uint8_t*>(found) - data);
        const uint8_t next = data[at + 1];
        if (next != 0x00 && next != 0xFF && !(next >= 0xD0 && next <= 0xD7)) return at;
        ++at;
    }
    return size;
}

}  // namespace

int CountJpegScans(const uint8_t* data, size_t size, int limit) {
    int scans = 0;
    size_t at = 0;
    while (scans <= limit) {
        at = NextMarker(data, size, at);
        if (at + 1 >= size) break;
        const uint8_t marker = data[at + 1];
        if (marker == 0xD9) break;
        if (IsStandalone(marker)) {
            at += 2;
            continue;
        }
        if (at + 4 > size) break;
        const size_t length = size_t{data[at + 2]} << 8 | data[at + 3];
        at += 2 + length;
        if (marker == 0xDA) ++scans;
    }
    return scans;
}

}  // namespace gpscard
