#pragma once

#include <cstdint>
#include <optional>

#include "card/card_layout.h"
#include "card/sector_source.h"

namespace gpscard {

// The Master-TOC's VolumeSize and UsedBytes are 32-bit counts of bytes
// without a sign: on a card of 2 GiB or more the top bit is set.
int64_t VolumeBytes(const MasterToc& toc);
int64_t UsedByteCount(const MasterToc& toc);

// The first test of a card's structure that a source fails, in the order
// they are made.
enum class CardFault {
    None,
    NoSize,          // VolumeSize is 0
    NoUsedBytes,     // UsedBytes is 0
    NoEntries,       // EntryCount below 1
    TocOutOfOrder,   // TocBegin below 1, or TocEnd before TocBegin
    TocOutside,      // TocEnd's sector starts at or past the end of the source
    TooManyEntries,  // more entries than TocBegin..TocEnd hold
    BadRecords,      // most of the first records the source holds are no card's
};

// The first records judged: those of the first TOC sector.
constexpr int kJudgedRecords = kEntriesPerSector;

struct CardStructure {
    CardFault fault = CardFault::None;
    int64_t tocSectors = 0;  // TocEnd - TocBegin + 1, once in order
    int judged = 0;          // of the first records, those the source holds
    int plausible = 0;       // and of these, those a card writes
    int32_t firstBad = 0;    // the first implausible record's entry number
    TocEntry firstBadEntry;
};

// Whether `toc`, read from `source`, is a logger card's for the source's
// size (nothing known of the size: only the tests that need none). A record
// is plausible when its sectors are in order (0 <= start <= end) and its
// file ends inside the source or inside the card's VolumeSize; more than
// half of those judged must be.
CardStructure JudgeCardStructure(const MasterToc& toc, SectorSource& source);

// How many bytes the card takes by its tables, sizes read without a sign:
// the end of its TOC's records, its UsedBytes when not above its VolumeSize,
// and the end of its last entry's file when that lies within the VolumeSize,
// whichever lies furthest.
int64_t CardBytesByStructure(const MasterToc& toc, SectorSource& source);

// The bytes a source holds of its card, when it holds fewer than the card
// takes.
struct ShortSource {
    int64_t held = 0;
    int64_t card = 0;
};
std::optional<ShortSource> ShortSourceOf(const MasterToc& toc, SectorSource& source);

}  // namespace gpscard
