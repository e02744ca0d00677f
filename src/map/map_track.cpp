/*
 * Gathers a card's entries into one track and reduces that track to a length and a climb.
 * SummarizeTrack takes each line of the track on its own, adding up GreatCircleMetres between
 * neighbouring points and passing the line's heights to TotalAscent, so neither figure reaches
 * across a split.
 */
#include "map/map_track.h"

#include <cmath>
#include <numbers>

namespace gpscard {

HeldTrack MapTrack(const std::vector<TocEntry>& entries) {
    HeldTrack track;
    for (const TocEntry& entry : entries) track.Add(entry);
    return track;
}

double GreatCircleMetres(double lat1, double lon1, double lat2, double lon2) {
    constexpr double kRadius = 6371008.8;
    constexpr double kRad = std::numbers::pi / 180.0;
    const double dLat = (lat2 - lat1) * kRad, dLon = (lon2 - lon1) * kRad;
    const double a =
        std::sin(dLat / 2) * std::sin(dLat / 2) +
        std::cos(lat1 * kRad) * std::cos(lat2 * kRad) * std::sin(dLon / 2) * std::sin(dLon / 2);
    // For points on opposite sides of the globe rounding can lift the root just past 1, where asin
    // gives NaN and would spoil the whole sum.
    return 2 * kRadius * std::asin(std::min(1.0, std::sqrt(a)));
}

double TotalAscent(const std::vector<double>& heights, double threshold) {
    if (heights.empty()) return 0;
    double ascent = 0, reference = heights.front();
    for (const double h : heights) {
        // With threshold 5, the heights 100, 103, 106, 104, 108 give 6: 106 counts against 100,
        // then 104 becomes the reference and 108 is only 4 above it.
        if (h - reference >= threshold) {
            ascent += h - reference;
            reference = h;
        } else if (h < reference) {
            reference = h;
        }
    }
    return ascent;
}

TrackSummary SummarizeTrack(const HeldTrack& track) {
    TrackSummary summary;
    const std::vector<HeldPoint>& points = track.Points();
    for (const HeldTrack::Line& line : track.Lines()) {
        std::vector<double> heights;
        for (size_t i = line.begin; i < line.end; ++i) {
            const HeldPoint& p = points[i];
            if (i > line.begin)
                summary.distanceMetres +=
                    GreatCircleMetres(points[i - 1].north, points[i - 1].east, p.north, p.east);
            // A point without a plausible height still counts for the distance.
            if (const std::optional<double> height = PlausibleHeight(p)) heights.push_back(*height);
        }
        summary.ascentMetres += TotalAscent(heights, kAscentThresholdMetres);
    }
    return summary;
}

}  // namespace gpscard
