/*
 * Turns TOC entries into 16-byte points and notes where the track breaks into lines. Add drops an
 * unusable position, compares a known time with the last known one and, on a step back, stores the
 * index the new point is about to get. StartsLine and Lines work from those indexes.
 */
#include "track/held_track.h"

#include <algorithm>
#include <cmath>

#include "track/entry_time.h"

namespace gpscard {

HeldPoint HoldPoint(const TocEntry& entry) {
    return {static_cast<float>(entry.North), static_cast<float>(entry.East),
            static_cast<float>(entry.Altitude),
            EntryUtcSeconds(entry).value_or(HeldPoint::kNoTime)};
}

bool HasUsablePosition(const TocEntry& entry) {
    const double north = entry.North;
    const double east = entry.East;
    if (!std::isfinite(north) || !std::isfinite(east)) return false;
    if (std::fabs(north) > 90.0 || std::fabs(east) > 180.0) return false;
    return !(north == 0.0 && east == 0.0);
}

std::optional<double> PlausibleHeight(const HeldPoint& p) {
    if (!std::isfinite(p.altitude) || std::fabs(p.altitude) > kHighestPlausibleMetres)
        return std::nullopt;
    return p.altitude;
}

void HeldTrack::Add(const TocEntry& entry) {
    if (!HasUsablePosition(entry)) return;
    const HeldPoint point = HoldPoint(entry);
    if (point.time != HeldPoint::kNoTime) {
        // With times 100, none, 90 the third point starts a line at index 2, because the second
        // leaves lastTime_ at 100.
        if (lastTime_ != HeldPoint::kNoTime && point.time < lastTime_ && !points_.empty())
            lineStarts_.push_back(static_cast<uint32_t>(points_.size()));
        lastTime_ = point.time;
    }
    points_.push_back(point);
}

bool HeldTrack::StartsLine(size_t i) const {
    // The search needs ascending indexes, which holds as points_ grows between pushes.
    return std::binary_search(lineStarts_.begin(), lineStarts_.end(), i);
}

std::vector<HeldTrack::Line> HeldTrack::Lines() const {
    std::vector<Line> lines;
    if (points_.empty()) return lines;
    size_t begin = 0;
    // Five points with a start at 2 give [0, 2) and [2, 5).
    for (const uint32_t start : lineStarts_) {
        lines.push_back({begin, start});
        begin = start;
    }
    lines.push_back({begin, points_.size()});
    return lines;
}

}  // namespace gpscard
