#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "card/card_layout.h"
#include "card/rescue_map.h"

namespace gpscard {

class SectorSource;

// What a rescue's map says of an entry's file: its bytes by its record, and
// how many of them the map does not call finished. Nothing when the record's
// sector numbers can't be used.
struct FileLoss {
    int64_t bytes = 0;
    int64_t missing = 0;
};
std::optional<FileLoss> FileLossOf(const RescueMap& map, const TocEntry& entry);

// An entry the rescue did not get whole: its record's sector was not
// rescued (the entry itself is unknown), or some of its file's bytes.
struct LostEntry {
    int32_t n = 0;
    bool recordLost = false;
    TocEntry entry;  // when the record was rescued
    FileLoss loss;
};

// The lost entries of the card in `image` (the rescue's image, read where
// the map calls it finished), in entry order; nothing when the Master-TOC
// itself was not rescued.
std::optional<std::vector<LostEntry>> LostEntries(SectorSource& image, const RescueMap& map);

// Whether the map calls all of sector n finished (a short last sector: what
// the source holds of it).
bool SectorFinished(const RescueMap& map, int64_t n);

}  // namespace gpscard
