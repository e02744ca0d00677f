#include "card/source_bytes.h"

#include <algorithm>
#include <array>
#include <cstring>

namespace gpscard {

SourceBytes::SourceBytes(SectorSource& source, int64_t firstSector)
    : source_(source), first_(firstSector) {}

uint64_t SourceBytes::Reach(uint64_t bytes) {
    if (held_ >= bytes || atEnd_) return held_;
    const int64_t total = source_.ByteCount().value_or(0);
    const int64_t start = (first_ - 1) * kSectorSize;
    const uint64_t available = total > start ? uint64_t(total - start) : 0;
    const uint64_t want = std::min<uint64_t>(bytes, available);
    // Whole sectors from the end of what is held on.
    const uint64_t from = held_ / kSectorSize * kSectorSize;
    const uint64_t to =
        std::min<uint64_t>((want + kSectorSize - 1) / kSectorSize * kSectorSize, available);
    if (to > from) {
        bytes_.resize(
            std::max<size_t>(bytes_.size(), (to + kSectorSize - 1) / kSectorSize * kSectorSize));
        const int64_t sector = first_ + int64_t(from / kSectorSize);
        if (!source_.ReadRun(sector, to - from, bytes_.data() + from)) {
            for (uint64_t at = from; at < to; at += kSectorSize) {
                const int64_t n = first_ + int64_t(at / kSectorSize);
                std::array<uint8_t, kSectorSize> one{};
                const size_t part = source_.BytesHeld(n);
                if (!source_.ReadSector(n, one.data()) && part == kSectorSize) {
                    one.fill(0);
                    unreadable_.push_back(n);
                }
                std::memcpy(bytes_.data() + at, one.data(),
                            std::min<uint64_t>(kSectorSize, to - at));
            }
        }
        held_ = to;
    }
    atEnd_ = held_ >= available;
    return held_;
}

}  // namespace gpscard
