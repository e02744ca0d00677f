#pragma once

#include <QString>
#include <cstdint>
#include <optional>

#include "card/sector_source.h"

namespace gpscard {

// How many bytes the card in `source` takes by its own tables: the end of
// its last entry's file or its UsedBytes, whichever lies further. Nothing
// when the tables don't look like a card's: no entries, the last entry's
// record not wholly inside the source, or values no card writes (the last
// entry's sectors out of order or its last sector holding no byte or more
// than 512; UsedBytes not positive or above VolumeSize). Such values then
// don't count.
std::optional<int64_t> CardByteCount(SectorSource& source);

// A source that holds fewer bytes than its card takes.
struct ShortImage {
    int64_t held = 0;
    int64_t cardBytes = 0;
};
std::optional<ShortImage> ShortImageOf(SectorSource& source);

}  // namespace gpscard
