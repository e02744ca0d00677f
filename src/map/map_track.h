#pragma once

#include <vector>

#include "card/card_layout.h"
#include "track/held_track.h"

namespace gpscard {

// The map's track: every entry with a usable position in card order, split
// where the time goes backwards, as the documents' track.
HeldTrack MapTrack(const std::vector<TocEntry>& entries);

// Great-circle distance on a sphere of the Earth's mean radius (6,371,008.8 m).
double GreatCircleMetres(double lat1, double lon1, double lat2, double lon2);

// What the statistics line of the page tells.
struct TrackSummary {
    double distanceMetres = 0;  // along every line, not across the splits
    double ascentMetres = 0;
};

// Heights go up by less than this between two readings as GPS noise; only
// a climb of at least this much since the last low counts.
inline constexpr double kAscentThresholdMetres = 5.0;

// The sum of the climbs: a height at least `threshold` above the lowest
// height since the last counted climb adds its rise and becomes the new
// reference; a height below the reference becomes the reference.
double TotalAscent(const std::vector<double>& heights, double threshold);

TrackSummary SummarizeTrack(const HeldTrack& track);

}  // namespace gpscard
