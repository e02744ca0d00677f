#pragma once

#include <QByteArray>
#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>

namespace gpscard::bench {

// The card's fields read straight from the image bytes, for the plain
// formatters the program's loops are measured against.

inline uint32_t U32(const uint8_t* p) {
    return uint32_t{p[0]} | uint32_t{p[1]} << 8 | uint32_t{p[2]} << 16 | uint32_t{p[3]} << 24;
}

inline int32_t I32(const uint8_t* p) { return static_cast<int32_t>(U32(p)); }

inline double F32(const uint8_t* p) { return static_cast<double>(std::bit_cast<float>(U32(p))); }

// Calls `each(n, record)` for entries 1..EntryCount of the image; bytes past
// its end read as zeros.
template <typename Each>
void ForEachRecord(const QByteArray& image, Each each) {
    constexpr size_t kSector = 512;
    const auto* bytes = reinterpret_cast<const uint8_t*>(image.constData());
    const size_t size = static_cast<size_t>(image.size());
    uint8_t sector[kSector];
    const auto read = [&](int64_t number) {
        std::memset(sector, 0, kSector);
        const size_t offset = static_cast<size_t>(number - 1) * kSector;
        if (offset < size) std::memcpy(sector, bytes + offset, std::min(kSector, size - offset));
    };
    read(2);
    const int32_t count = I32(sector + 24);
    int64_t loaded = -1;
    for (int32_t n = 1; n <= count; ++n) {
        const int64_t number = 3 + (n - 1) / 8;
        const int slot = (n - 1) % 8 + 1;
        if (number != loaded) read(loaded = number);
        each(n, sector + (slot == 1 ? 0 : 64 * (slot - 1) - 1));
    }
}

}  // namespace gpscard::bench
