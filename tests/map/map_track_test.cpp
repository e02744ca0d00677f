/*
 * Checks ascent and distance on figures worked out by hand, then sends entries through MapTrack
 * and SummarizeTrack in turn, so that a wrong split or a wrongly kept point shows in the lines and
 * points before it reaches the totals.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "geo/geo_tools.h"
#include "map/map_track.h"

namespace gpscard::testing {
namespace {

TocEntry At(float north, float east, float height, int hour, int minute) {
    return Entry(north, east, height, {21, 6, 26}, hour, minute, 0);
}

TEST(MapTrackTest, AscentCountsOnlyClimbsOfTheThreshold) {
    const struct {
        const char* name;
        std::vector<double> heights;
        double ascent;
    } cases[] = {
        {"none", {}, 0},
        {"flat", {500, 500, 500}, 0},
        {"noise below the threshold", {500, 503, 500, 504, 501}, 0},
        {"climb from the last low", {500, 503, 510, 505, 530}, 35},
        {"slow climb adds up", {500, 502, 504, 506, 508}, 6},
        {"descent only", {900, 800, 700}, 0},
    };
    // A climb counts once it reaches 5 above the last low. 500 to 510 gives 10, the drop to 505
    // sets a new low and 530 adds 25, together 35. In the slow climb 506 counts as 6, and the last
    // 2 stay below the threshold.
    for (const auto& c : cases) EXPECT_DOUBLE_EQ(TotalAscent(c.heights, 5.0), c.ascent) << c.name;
}

TEST(MapTrackTest, GreatCircleDistances) {
    // A degree of the meridian and of the equator, on the mean sphere.
    EXPECT_NEAR(GreatCircleMetres(47, 11, 48, 11), 111195.08, 0.01);
    // One degree apart across the 180th meridian, not 359.
    EXPECT_NEAR(GreatCircleMetres(0, 179.5, 0, -179.5), 111195.08, 0.01);
    EXPECT_NEAR(GreatCircleMetres(90, 0, -90, 0), 6371008.8 * M_PI, 0.01);
    EXPECT_EQ(GreatCircleMetres(10, 10, 10, 10), 0);
}

TEST(MapTrackTest, SplitsWhereTimeGoesBackwardsAndLeavesOutWhatCantBePlaced) {
    constexpr float nan = std::numeric_limits<float>::quiet_NaN();
    // The entries at 0, 0, at NaN and at 95 degrees north go, which leaves four points; 9:00 after
    // 10:02 starts the second line. A bad height alone doesn't remove a point.
    const std::vector<TocEntry> entries{
        At(47.00, 11, 500, 10, 0), At(0, 0, 500, 10, 1),     At(47.01, 11, 1e9, 10, 2),
        At(nan, 11, 500, 10, 3),   At(47.02, 11, 510, 9, 0), At(47.03, 11, nan, 9, 1),
        At(95, 11, 500, 9, 2),
    };
    const HeldTrack track = MapTrack(entries);
    const std::vector<HeldTrack::Line> lines = track.Lines();
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0].end - lines[0].begin, 2u);
    EXPECT_EQ(lines[1].end - lines[1].begin, 2u);
    const std::vector<HeldPoint>& points = track.Points();
    EXPECT_EQ(points[1].north, 47.01f);
    EXPECT_FALSE(PlausibleHeight(points[1])) << "a height beyond any plausible one";
    EXPECT_FALSE(PlausibleHeight(points[3]));
    EXPECT_EQ(PlausibleHeight(points[2]), 510.0);
    const TrackSummary summary = SummarizeTrack(track);
    // Each segment 0.01 degrees long (as near as single precision stores
    // it); nothing across the split.
    EXPECT_NEAR(summary.distanceMetres, 2 * 1111.9508, 0.5);
    // Each line has one plausible height left, 500 and 510, and the rise between them lies across
    // the split.
    EXPECT_EQ(summary.ascentMetres, 0);
}

}  // namespace
}  // namespace gpscard::testing
