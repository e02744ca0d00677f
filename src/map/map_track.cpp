#include "map/map_track.h"

#include <cmath>
#include <numbers>

#include "geo/geo_text.h"
#include "geo/gps_tags.h"

namespace gpscard {

namespace {

// Beyond any height on or above the Earth a logger reaches; such a value
// is a misread, not a height.
constexpr double kHighestPlausibleMetres = 100000.0;

}  // namespace

std::optional<MapPoint> MapPointOf(const TocEntry& entry) {
    if (!HasUsablePosition(entry)) return std::nullopt;
    MapPoint p;
    p.lat = entry.North;
    p.lon = entry.East;
    if (std::isfinite(entry.Altitude) && std::fabs(entry.Altitude) <= kHighestPlausibleMetres)
        p.height = entry.Altitude;
    p.time = EntryUtcDateTime(entry);
    return p;
}

std::vector<std::vector<MapPoint>> SplitTrack(const std::vector<TocEntry>& entries) {
    std::vector<std::vector<MapPoint>> segments;
    std::optional<QDateTime> previous;
    for (const TocEntry& entry : entries) {
        const std::optional<MapPoint> p = MapPointOf(entry);
        if (!p) continue;
        if (segments.empty() || (p->time && previous && *p->time < *previous))
            segments.emplace_back();
        if (p->time) previous = p->time;
        segments.back().push_back(*p);
    }
    return segments;
}

double GreatCircleMetres(double lat1, double lon1, double lat2, double lon2) {
    constexpr double kRadius = 6371008.8;
    constexpr double kRad = std::numbers::pi / 180.0;
    const double dLat = (lat2 - lat1) * kRad, dLon = (lon2 - lon1) * kRad;
    const double a =
        std::sin(dLat / 2) * std::sin(dLat / 2) +
        std::cos(lat1 * kRad) * std::cos(lat2 * kRad) * std::sin(dLon / 2) * std::sin(dLon / 2);
    return 2 * kRadius * std::asin(std::min(1.0, std::sqrt(a)));
}

double TotalAscent(const std::vector<double>& heights, double threshold) {
    if (heights.empty()) return 0;
    double ascent = 0, reference = heights.front();
    for (const double h : heights) {
        if (h - reference >= threshold) {
            ascent += h - reference;
            reference = h;
        } else if (h < reference) {
            reference = h;
        }
    }
    return ascent;
}

TrackSummary SummarizeTrack(const std::vector<std::vector<MapPoint>>& segments) {
    TrackSummary summary;
    for (const std::vector<MapPoint>& segment : segments) {
        std::vector<double> heights;
        for (size_t i = 0; i < segment.size(); ++i) {
            const MapPoint& p = segment[i];
            if (i > 0)
                summary.distanceMetres +=
                    GreatCircleMetres(segment[i - 1].lat, segment[i - 1].lon, p.lat, p.lon);
            if (p.height) heights.push_back(*p.height);
        }
        summary.ascentMetres += TotalAscent(heights, kAscentThresholdMetres);
    }
    return summary;
}

}  // namespace gpscard
