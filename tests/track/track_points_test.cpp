/*
 * Pins how a running longitude/latitude box grows and how a point list reuses its slots. The box
 * tests mostly start from ExportStart, feed points through Include and read back the four limits.
 * The list tests fill slots through Append and then look at them by index. Exact comparison of
 * doubles works here because the expected values are the very numbers passed in or the start
 * values.
 */
#include "track/track_points.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace gpscard {
namespace {

TEST(TrackBounds, ZeroBeforeTheFirstExport) {
    const TrackBounds b;
    EXPECT_EQ(b.MaxLongitude, 0.0);
    EXPECT_EQ(b.MinLongitude, 0.0);
    EXPECT_EQ(b.MaxLatitude, 0.0);
    EXPECT_EQ(b.MinLatitude, 0.0);
}

TEST(TrackBounds, ExportStartValues) {
    // The minima start at 360 so that a real longitude or latitude undercuts them, while maxima
    // starting at 0 can only be raised by values above 0.
    const TrackBounds b = TrackBounds::ExportStart();
    EXPECT_EQ(b.MaxLongitude, 0.0);
    EXPECT_EQ(b.MinLongitude, 360.0);
    EXPECT_EQ(b.MaxLatitude, 0.0);
    EXPECT_EQ(b.MinLatitude, 360.0);
}

TEST(TrackBounds, SouthOfTheEquatorLeavesMaxLatitudeAtZero) {
    TrackBounds b = TrackBounds::ExportStart();
    b.Include(18.5, -33.875);
    b.Include(18.25, -34.5);
    b.Include(18.75, -34.0);
    // None of -33.875, -34.5 and -34.0 exceeds the start value 0, so the northernmost point never
    // becomes the maximum.
    EXPECT_EQ(b.MaxLatitude, 0.0);
    EXPECT_EQ(b.MinLatitude, -34.5);
    EXPECT_EQ(b.MaxLongitude, 18.75);
    EXPECT_EQ(b.MinLongitude, 18.25);
}

TEST(TrackBounds, NorthOfTheEquatorTakesBothFromThePoints) {
    TrackBounds b = TrackBounds::ExportStart();
    b.Include(11.25, 48.5);
    b.Include(11.5, 47.75);
    b.Include(11.0, 48.25);
    EXPECT_EQ(b.MaxLatitude, 48.5);
    EXPECT_EQ(b.MinLatitude, 47.75);
    EXPECT_EQ(b.MaxLongitude, 11.5);
    EXPECT_EQ(b.MinLongitude, 11.0);
}

TEST(TrackBounds, SinglePoint) {
    struct Case {
        double lon, lat, maxLat;
    };
    // A negative latitude sets only MinLatitude.
    const Case cases[] = {{11.25, 48.5, 48.5}, {18.5, -33.875, 0.0}};
    for (const Case& c : cases) {
        TrackBounds b = TrackBounds::ExportStart();
        b.Include(c.lon, c.lat);
        EXPECT_EQ(b.MaxLongitude, c.lon);
        EXPECT_EQ(b.MinLongitude, c.lon);
        EXPECT_EQ(b.MinLatitude, c.lat);
        EXPECT_EQ(b.MaxLatitude, c.maxLat);
    }
}

TEST(TrackBounds, NaNTakesTheMaximaOnly) {
    // "Unless max >= value" is true for NaN, "min > value" is false.
    TrackBounds b = TrackBounds::ExportStart();
    b.Include(11.25, 48.5);
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // 11.25 >= NaN is false, so the maximum is replaced; 11.25 > NaN is false too, so the minimum
    // stays at 11.25.
    b.Include(nan, nan);
    EXPECT_TRUE(std::isnan(b.MaxLongitude));
    EXPECT_TRUE(std::isnan(b.MaxLatitude));
    EXPECT_EQ(b.MinLongitude, 11.25);
    EXPECT_EQ(b.MinLatitude, 48.5);
}

TEST(TrackPoints, KeepsEveryPointBeyondTenThousandAndOne) {
    TrackPoints t;
    constexpr int32_t kCount = 10'050;
    // Slot i receives n = i + 1, so slot 10,000 holds entry 10,001. The checks below repeat the
    // same multiplication and so get the identical double.
    for (int32_t n = 1; n <= kCount; ++n) t.Append(n * 0.001, -n * 0.001, n);
    // Stops the test here on a wrong count, before the loop indexes slots that may not exist.
    ASSERT_EQ(t.PointCount, kCount);
    for (int32_t i : {0, 10'000, 10'001, kCount - 1}) {
        EXPECT_EQ(t[i].EntryNumber, i + 1);
        EXPECT_EQ(t[i].Longitude, (i + 1) * 0.001);
        EXPECT_EQ(t[i].Latitude, -(i + 1) * 0.001);
    }
}

TEST(TrackPoints, ResetKeepsThePlotPositionsOfReusedSlots) {
    TrackPoints t;
    t.Append(11.0, 48.0, 3);
    t.Append(12.0, 49.0, 4);
    t[0].PlotX = 17;
    t[0].PlotY = 23;
    t.Reset();
    EXPECT_EQ(t.PointCount, 0);
    // After Reset this lands in slot 0 again and replaces the coordinates and entry number but not
    // 17 and 23. A reused list therefore needs its plot positions set anew before drawing.
    t.Append(13.0, 50.0, 9);
    EXPECT_EQ(t.PointCount, 1);
    EXPECT_EQ(t[0].Longitude, 13.0);
    EXPECT_EQ(t[0].Latitude, 50.0);
    EXPECT_EQ(t[0].EntryNumber, 9);
    EXPECT_EQ(t[0].PlotX, 17);
    EXPECT_EQ(t[0].PlotY, 23);
}

}  // namespace
}  // namespace gpscard
