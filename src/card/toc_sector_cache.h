#pragma once

#include <cstdint>
#include <set>
#include <vector>

#include "card/card_layout.h"
#include "card/sector_source.h"

namespace gpscard {

// The TOC sectors a loop over entries reads from a card image, fetched ahead
// in runs: eight entries share a sector, and a loop reading them in order
// would otherwise read each sector eight times, one system call each. A run
// reaches no further than the loop's last entry and the end of the image,
// so nothing is read that the loop would not read itself. A run that fails
// is read sector by sector; only a sector that came whole is kept. One that
// comes short at the end of the image is read again for each entry in it,
// as ReadTocEntry reads it; one the source holds whole that fails is read
// once, and its entries decode as zeros, unread. A drive is read entry by
// entry through its device reader, which reads ahead, but a sector of it
// that failed is not read again either.
class TocSectorCache {
public:
    // For a loop whose last entry is `lastEntry`.
    explicit TocSectorCache(int64_t lastEntry);

    // Entry n, decoded as ReadTocEntry(source, n, read) decodes it, and
    // whether its record was read as ReadTocEntry tells it.
    TocEntry ReadEntry(SectorSource& source, int32_t n, bool* read = nullptr);

private:
    // Reads `sector`, with the sectors after it when a run may be read.
    void Fetch(SectorSource& source, int32_t sector);
    bool Holds(const SectorSource& source, int32_t sector) const;

    int32_t lastSector_;
    const SectorSource* source_ = nullptr;  // whose sectors are held
    int32_t first_ = 0;                     // the first sector held
    int32_t count_ = 0;                     // sectors held from first_ on
    int32_t singleUntil_ = 0;  // sectors up to this one inside a failed run are read alone
    std::vector<uint8_t> bytes_;
    std::set<int32_t> failed_;  // sectors of source_ whose read failed
};

}  // namespace gpscard
