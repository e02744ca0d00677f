#pragma once

#include <QDateTime>
#include <optional>
#include <vector>

#include "card/card_layout.h"

namespace gpscard {

// A point of the track as the map draws it: a usable position, the height
// when it is a plausible number, the time when the entry's date and time
// are possible.
struct MapPoint {
    double lat = 0;
    double lon = 0;
    std::optional<double> height;
    std::optional<QDateTime> time;
};

// The entry as a map point; nothing when its position can't be placed.
std::optional<MapPoint> MapPointOf(const TocEntry& entry);

// The track in entry order, a new segment wherever the time goes backwards,
// as the GPX document splits it.
std::vector<std::vector<MapPoint>> SplitTrack(const std::vector<TocEntry>& entries);

// Great-circle distance on a sphere of the Earth's mean radius (6,371,008.8 m).
double GreatCircleMetres(double lat1, double lon1, double lat2, double lon2);

// What the statistics line of the page tells.
struct TrackSummary {
    double distanceMetres = 0;  // along every segment, not across the splits
    double ascentMetres = 0;
};

// Heights go up by less than this between two readings as GPS noise; only
// a climb of at least this much since the last low counts.
inline constexpr double kAscentThresholdMetres = 5.0;

// The sum of the climbs: a height at least `threshold` above the lowest
// height since the last counted climb adds its rise and becomes the new
// reference; a height below the reference becomes the reference.
double TotalAscent(const std::vector<double>& heights, double threshold);

TrackSummary SummarizeTrack(const std::vector<std::vector<MapPoint>>& segments);

}  // namespace gpscard
