#pragma once

#include <QByteArray>
#include <cstdint>
#include <functional>
#include <optional>

#include "card/card_records.h"
#include "card/rescue_map.h"
#include "card/sector_source.h"

namespace gpscard {

// The pictures of a card that its table no longer hands out: those of the
// records past the count (or of every record, without a Master-TOC), and
// those found by their bytes alone, each matched to the record it belongs
// to where one survives. The pictures within the count are extract's.

enum class FoundAs { Live, PastCount, Carved };
enum class RecoveryStatus { Ok, Incomplete, Undecodable, Overwritten, Duplicate };

struct RecoveredPicture {
    FoundAs found = FoundAs::Carved;
    std::optional<FoundRecord> record;  // whose picture it is
    int64_t firstSector = 0;            // numbered from 1
    int64_t lastSector = 0;
    int64_t bytes = 0;
    int64_t missingBytes = 0;  // not rescued by the map, or unreadable
    RecoveryStatus status = RecoveryStatus::Ok;
    // What is to be written: empty for an overwritten record and a duplicate.
    QByteArray data;
};

struct RecoveryScope {
    const RescueMap* map = nullptr;
    bool wholeDevice = false;  // carve the whole source, not only the used part
    int threads = 0;           // for decoding; 0: one per core
    // Called now and then while the card is read; may throw to end it.
    std::function<void()> tick;
};

// Hands every picture found outside the counted pictures to `visit`, in
// sector order, then the records whose pictures are gone (overwritten).
void RecoverPictures(SectorSource& source, const CardRecords& records, const RecoveryScope& scope,
                     const std::function<void(RecoveredPicture&)>& visit);

}  // namespace gpscard
