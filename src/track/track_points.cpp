/*
 * Stores exported positions in reusable slots and widens the running longitude and latitude
 * bounds.
 */
#include "track/track_points.h"

namespace gpscard {

void TrackPoints::Append(double longitude, double latitude, int32_t entryNumber) {
    const auto index = static_cast<std::size_t>(PointCount);
    if (index >= slots_.size()) slots_.resize(index + 1);
    TrackPoint& p = slots_[index];
    p.Longitude = longitude;
    p.Latitude = latitude;
    p.EntryNumber = entryNumber;
    ++PointCount;
}

void TrackBounds::Include(double longitude, double latitude) {
    // "Unless max >= value" also takes a NaN, as the comparisons are written.
    if (!(MaxLongitude >= longitude)) MaxLongitude = longitude;
    if (!(MaxLatitude >= latitude)) MaxLatitude = latitude;
    // A NaN fails this test and leaves the minimum alone, while a NaN maximum gives way to the
    // next value.
    if (MinLongitude > longitude) MinLongitude = longitude;
    if (MinLatitude > latitude) MinLatitude = latitude;
}

}  // namespace gpscard
