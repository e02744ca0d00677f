#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "card/rescue_map.h"

namespace gpscard {

class SectorSource;

// Rescuing a failing card into an image, with a map of what is done
// (RescueMap), in the phases a user of GNU ddrescue knows: copy in large
// runs, stepping past the places that fail; trim the failed runs' edges
// sector by sector; scrape what is left sector by sector; retry the bad
// sectors. Only what the map does not call finished is read, and only
// finished sectors are written, each where it lies in the source, so a
// rescue can stop at any moment and go on later. Within one pass no sector
// that failed is read again.

// Sectors first..last of the source (numbered from 1).
struct SectorSpan {
    int64_t first = 0;
    int64_t last = 0;
};

// The areas in their order, each without what an earlier one holds, so that
// no pass reads a sector twice; pieces that touch in that order are joined.
// The first `before` areas only hold sectors back, and give no pieces.
std::vector<SectorSpan> Disjoint(const std::vector<SectorSpan>& areas, size_t before = 0);

// Where the rescued bytes go: the image, at the offsets they have in the source.
class RescueImage {
public:
    virtual ~RescueImage() = default;
    virtual bool WriteAt(int64_t offset, const uint8_t* data, size_t size) = 0;
};

// Who follows the rescue.
class RescueWatch {
public:
    virtual ~RescueWatch() = default;
    // Before each read: false stops the rescue there.
    virtual bool Go() = 0;
    // After each read (`rescued` the bytes it brought, 0 when it failed),
    // and with `phaseStarts` when a phase or pass begins.
    virtual void Changed(const RescueMap& map, int64_t rescued, bool phaseStarts) = 0;
};

struct RescueSettings {
    int retries = 0;       // passes over the bad sectors at the end
    bool reverse = false;  // every pass backwards
};

class Rescue {
public:
    Rescue(SectorSource& source, RescueMap& map, RescueImage& image, RescueWatch& watch,
           RescueSettings settings);

    // The copy phase over the untried parts of `areas`, area by area in the
    // order given: a first pass that steps past runs that fail (further
    // after each failure in a row), a second pass over what it stepped past,
    // a third over the failed runs in smaller runs.
    // False when stopped or a write failed.
    bool Copy(const std::vector<SectorSpan>& areas);
    // Trimming and scraping over `areas`: for the card's table, which the
    // rest of the plan is read from.
    bool Settle(const std::vector<SectorSpan>& areas);
    // Trimming, scraping and the retry passes over `areas`, each phase area
    // by area in the order given.
    bool Finish(const std::vector<SectorSpan>& areas);

    bool WriteFailed() const { return writeFailed_; }

private:
    friend class RescueSink;
    bool CopyPass(const std::vector<SectorSpan>& areas, BlockStatus status, int64_t runSectors,
                  bool skipping);
    bool Trim(const std::vector<SectorSpan>& areas);
    bool SectorPass(const std::vector<SectorSpan>& areas, BlockStatus status, bool reverse);
    // The sector spans of the blocks of `status` within `area`.
    std::vector<SectorSpan> SpansOf(BlockStatus status, const SectorSpan& area) const;
    bool AnyOf(BlockStatus status, const std::vector<SectorSpan>& areas) const;
    void StartPhase(RescuePhase phase, int pass);
    // Starts the phase when `areas` hold blocks of `status` for it to read:
    // a phase with nothing to do is left out, and costs no save of the map.
    bool StartPhase(RescuePhase phase, int pass, BlockStatus status,
                    const std::vector<SectorSpan>& areas);

    SectorSource& source_;
    RescueMap& map_;
    RescueImage& image_;
    RescueWatch& watch_;
    RescueSettings settings_;
    int64_t sourceBytes_ = 0;
    bool writeFailed_ = false;
    int failuresInRow_ = 0;  // failed runs in a row, in the copy phase
};

}  // namespace gpscard
