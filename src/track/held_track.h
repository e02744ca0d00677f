#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "card/card_layout.h"

namespace gpscard {

// A point of the track as the documents and the map hold it until they
// write it: the stored reals as the card stores them (single precision) and
// the UTC time, 16 bytes, as a document may hold a million of them.
struct HeldPoint {
    static constexpr uint32_t kNoTime = UINT32_MAX;
    float north = 0, east = 0, altitude = 0;
    uint32_t time = kNoTime;  // EntryUtcSeconds
};
static_assert(sizeof(HeldPoint) == 16);

HeldPoint HoldPoint(const TocEntry& entry);

// A position a point of the track, and the tags, can carry: finite, within
// range and not 0/0, which the logger stores when it had no fix.
bool HasUsablePosition(const TocEntry& entry);

// Beyond any height on or above the Earth a logger reaches: such a value is
// a misread, not a height.
inline constexpr double kHighestPlausibleMetres = 100000.0;
// The height where it is a plausible number.
std::optional<double> PlausibleHeight(const HeldPoint& p);

// The track's points in card order, and where a new line starts: at every
// point whose time lies before the last time seen (points without a time
// neither start a line nor end one). The one track of every document and
// of the map.
class HeldTrack {
public:
    // Takes the entry as the next point when its position is usable.
    void Add(const TocEntry& entry);
    const std::vector<HeldPoint>& Points() const { return points_; }
    // Whether a new line starts at point i (false for the first point).
    bool StartsLine(size_t i) const;
    // The lines as ranges [begin, end) of Points().
    struct Line {
        size_t begin, end;
    };
    std::vector<Line> Lines() const;

private:
    std::vector<HeldPoint> points_;
    std::vector<uint32_t> lineStarts_;  // indexes of the points that start a line, after 0
    uint32_t lastTime_ = HeldPoint::kNoTime;
};

}  // namespace gpscard
