#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "card/card_layout.h"
#include "card/rescue_map.h"
#include "card/sector_source.h"

namespace gpscard {

// The records a card still holds, wherever they survive: within the
// Master-TOC's count, in the slots after it, or, with no usable Master-TOC,
// in the TOC sectors found by their records alone.

// Whether a record is one the logger writes: folder and file name printable
// CP1252, date and time in range, sectors in order and wholly inside a
// source of `sourceBytes`, its last sector holding 1 to 512 bytes.
bool PlausibleRecord(const TocEntry& entry, int64_t sourceBytes);

// Whether the source gave the 62 bytes of entry n's record: its sector read,
// and with a rescue map, every byte of the record rescued.
bool RecordCame(SectorSource& source, const RescueMap* map, int32_t n, bool read);

struct FoundRecord {
    int32_t n = 0;
    TocEntry entry;
};

struct CardRecords {
    // Sector 2 read (rescued, with a map) and a logger's Master-TOC.
    bool masterToc = false;
    MasterToc toc;
    // Within the count: records that came, in entry order (every folder).
    std::vector<FoundRecord> counted;
    // Within the count: entries whose record did not come or is all zeros.
    std::vector<int32_t> lost;
    // Plausible records after the count, up to the first sector a picture
    // uses; with no Master-TOC, every plausible record found. Their
    // pictures are to be checked against what the sectors hold.
    std::vector<FoundRecord> uncounted;
    // TOC sectors that did not come while looking for records without a
    // Master-TOC.
    std::vector<int64_t> unreadableTocSectors;
    // Where the card's used part ends (bytes); the whole source when the
    // card's tables don't tell.
    int64_t usedBytes = 0;
};

// Reads the records of the card in `source` (of known length). With `map`,
// a sector the map does not call rescued counts as unreadable. Without
// Counted::Kept, `counted` stays empty: a card of a million entries would
// hold them all for nothing where only the lost and the uncounted are told.
enum class Counted { Kept, Dropped };
CardRecords FindCardRecords(SectorSource& source, const RescueMap* map,
                            Counted counted = Counted::Kept);

// Bytes a record's file takes: (EndSector - StartSector) * 512 +
// EndSegmentBytes - 1, its last sector cut to 512 bytes.
int64_t RecordFileBytes(const TocEntry& entry);

}  // namespace gpscard
