#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "track/track_plot.h"

namespace gpscard {
namespace {

constexpr int kWidth = 320;
constexpr int kHeight = 240;

struct PlotPosition {
    int32_t x, y;  // PlotX, PlotY (upwards from the bottom edge)
};

TrackPoints PointsAt(std::initializer_list<PlotPosition> positions) {
    TrackPoints points;
    int32_t n = 10;
    for (const PlotPosition& p : positions) {
        points.Append(0.0, 0.0, n++);
        points[points.PointCount - 1].PlotX = p.x;
        points[points.PointCount - 1].PlotY = p.y;
    }
    return points;
}

PickResult Pick(const TrackPoints& points, int x, int y) {
    return PickNearestPoint(points, kHeight, x, y, StartDistance(kWidth, kHeight));
}

TEST(StartDistance, DiagonalOfThePlot) {
    struct Case {
        int w, h;
        double distance;
    };
    const Case cases[] = {
        {320, 240, 400.0},
        {3, 4, 5.0},
        {0, 0, 0.0},
        {1, 1, std::sqrt(2.0)},
        {50000, 50000, std::sqrt(5e9)},
    };
    for (const Case& c : cases)
        EXPECT_EQ(StartDistance(c.w, c.h), c.distance) << c.w << " x " << c.h;
}

TEST(PickNearestPoint, NearestWins) {
    // Rows: 240 - 40 = 200, 240 - 200 = 40, 240 - 100 = 140.
    const TrackPoints points = PointsAt({{10, 40}, {300, 200}, {150, 100}});
    struct Case {
        int x, y, index;
    };
    const Case cases[] = {{12, 198, 0}, {290, 45, 1}, {150, 140, 2}, {160, 150, 2}, {0, 239, 0}};
    for (const Case& c : cases) {
        const PickResult r = Pick(points, c.x, c.y);
        EXPECT_TRUE(r.found) << c.x << "," << c.y;
        EXPECT_EQ(r.index, c.index) << c.x << "," << c.y;
    }
}

TEST(PickNearestPoint, TiePicksTheEarlier) {
    // Both 10 pixels from the press at (110, 140); the order decides, not the place.
    for (const auto& points :
         {PointsAt({{100, 100}, {120, 100}}), PointsAt({{120, 100}, {100, 100}})}) {
        const PickResult r = Pick(points, 110, 140);
        EXPECT_TRUE(r.found);
        EXPECT_EQ(r.index, 0);
    }
    // A later point at the same distance as the best so far does not replace it.
    const PickResult r = Pick(PointsAt({{0, 0}, {100, 100}, {120, 100}, {110, 110}}), 110, 140);
    EXPECT_EQ(r.index, 1);
}

TEST(PickNearestPoint, PointAtTheStartDistanceIsNotPicked) {
    // Column width, row height: exactly 400 from the top-left pixel.
    EXPECT_FALSE(Pick(PointsAt({{kWidth, 0}}), 0, 0).found);
    const PickResult r = Pick(PointsAt({{kWidth, 0}, {kWidth - 1, 0}}), 0, 0);
    EXPECT_TRUE(r.found);
    EXPECT_EQ(r.index, 1);
}

TEST(PickNearestPoint, NoPointsFindsNothing) {
    EXPECT_FALSE(Pick(TrackPoints{}, 160, 120).found);
    // Slots beyond PointCount are not points.
    TrackPoints points = PointsAt({{160, 120}});
    points.Reset();
    EXPECT_FALSE(Pick(points, 160, 120).found);
}

TEST(PickNearestPoint, FarOffPositionsAreNeverNear) {
    // Differences and squares that would overflow 32 bits must not wrap round.
    const TrackPoints points =
        PointsAt({{INT32_MIN, INT32_MAX}, {INT32_MAX, INT32_MIN}, {65536, 240}, {200, 100}});
    const PickResult r = Pick(points, 0, 0);
    EXPECT_TRUE(r.found);
    EXPECT_EQ(r.index, 3);
    EXPECT_FALSE(Pick(PointsAt({{65536, 240}}), 0, 0).found);
}

TEST(PickNearestPoint, NaNStartDistanceFindsNothing) {
    EXPECT_FALSE(PickNearestPoint(PointsAt({{5, 5}}), kHeight, 5, 235,
                                  std::numeric_limits<double>::quiet_NaN())
                     .found);
}

}  // namespace
}  // namespace gpscard
