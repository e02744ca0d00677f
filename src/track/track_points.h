#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace gpscard {

struct TrackPoint {
    double Longitude = 0.0;
    double Latitude = 0.0;
    int32_t EntryNumber = 0;
    int32_t PlotX = 0;  // written by the plot
    int32_t PlotY = 0;  // counted upwards from the plot's bottom edge
};

// The points of the last GPS export, in entry order. The storage only grows:
// an export resets PointCount and overwrites positions and entry numbers, but
// the plot positions of a slot stay until the next plot, so a pick after an
// export that ended before its plot measures against the previous plot.
class TrackPoints {
public:
    int32_t PointCount = 0;

    void Reset() { PointCount = 0; }
    void Append(double longitude, double latitude, int32_t entryNumber);
    // Point i, for i below PointCount.
    const TrackPoint& operator[](int32_t i) const { return slots_[static_cast<std::size_t>(i)]; }
    TrackPoint& operator[](int32_t i) { return slots_[static_cast<std::size_t>(i)]; }

private:
    // Every slot an export has filled so far; only the first PointCount are
    // points of the last export.
    std::vector<TrackPoint> slots_;
};

struct TrackBounds {
    double MaxLongitude = 0.0;
    double MinLongitude = 0.0;
    double MaxLatitude = 0.0;
    double MinLatitude = 0.0;

    // The values every export starts from.
    static TrackBounds ExportStart() { return {0.0, 360.0, 0.0, 360.0}; }
    // Takes a new point into the bounds, in the order the export does it.
    void Include(double longitude, double latitude);
};

}  // namespace gpscard
