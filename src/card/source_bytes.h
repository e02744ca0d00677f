#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "card/sector_source.h"

namespace gpscard {

// The bytes of a source from the start of one sector on, read as far as
// they are asked for: in runs, a run that fails again sector by sector, a
// sector that can't be read as zeros (and counted), nothing past the end of
// the source.
class SourceBytes {
public:
    SourceBytes(SectorSource& source, int64_t firstSector);

    // Holds at least `bytes` bytes, or all the source has from the first
    // sector on; gives how many are held.
    uint64_t Reach(uint64_t bytes);
    std::span<const uint8_t> Held() const { return {bytes_.data(), held_}; }
    // Whether the source ends with the bytes held.
    bool AtEnd() const { return atEnd_; }
    int64_t FirstSector() const { return first_; }
    // Sectors read as zeros because they could not be read.
    const std::vector<int64_t>& Unreadable() const { return unreadable_; }

private:
    SectorSource& source_;
    int64_t first_;
    std::vector<uint8_t> bytes_;
    uint64_t held_ = 0;
    bool atEnd_ = false;
    std::vector<int64_t> unreadable_;
};

}  // namespace gpscard
