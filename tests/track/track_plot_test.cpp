/*
 * Checks the arithmetic that turns a track's longitudes and latitudes into plot positions, without
 * a form. Points are appended and widen the bounds, the bounds give a scale per axis, and the
 * scales map each held point to PlotX and PlotY. Most care goes to the odd inputs: an empty or
 * flat track, NaN, infinities and products too large for 32 bits, which must end in defined
 * positions. The bound labels are checked along the way and on their own at the end.
 */
#include "track/track_plot.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <utility>
#include <vector>

#include "support/decimal_separator_guard.h"

namespace gpscard {
namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr int kWidth = 320;
constexpr int kHeight = 240;

// A track as the export builds it: points appended, bounds from their start values.
struct Track {
    TrackPoints points;
    TrackBounds bounds = TrackBounds::ExportStart();

    // Each point goes into both the list and the bounds, in the order given. That order matters
    // once a NaN is among them, as the NaN tests below show.
    explicit Track(const std::vector<std::pair<double, double>>& lonLat) {
        int32_t n = 1;
        for (const auto& [lon, lat] : lonLat) {
            points.Append(lon, lat, n++);
            bounds.Include(lon, lat);
        }
    }
    // The scales must be computed first, and the mapping must use the same bounds they came from,
    // since positions are offsets from the minimum.
    PlotScales Plot(int width = kWidth, int height = kHeight) {
        const PlotScales scales = ComputePlotScales(bounds, width, height);
        MapPlotPositions(points, bounds, scales);
        return scales;
    }
};

TEST(TrackPlot, NoPoints) {
    Track t({});
    const PlotScales s = t.Plot();
    // The start bounds give a span of 0 - 360, which is negative and counts as failed just like a
    // span of zero.
    EXPECT_TRUE(s.spanFailed);
    EXPECT_EQ(s.scaleX, 0.0);
    EXPECT_EQ(s.scaleY, 0.0);
    EXPECT_EQ(BoundLabelText(t.bounds.MaxLongitude), "0");
    EXPECT_EQ(BoundLabelText(t.bounds.MinLongitude), "360");
    EXPECT_EQ(BoundLabelText(t.bounds.MaxLatitude), "0");
    EXPECT_EQ(BoundLabelText(t.bounds.MinLatitude), "360");
}

TEST(TrackPlot, OnePointLiesAtColumnZeroRowHeight) {
    Track t({{11.25, 48.5}});
    // Stale positions must be overwritten even when the span fails; otherwise the point would be
    // drawn where an earlier plot had it.
    t.points[0].PlotX = 99;  // left from an earlier plot
    t.points[0].PlotY = 99;
    const PlotScales s = t.Plot();
    EXPECT_TRUE(s.spanFailed);
    EXPECT_EQ(s.scaleX, 0.0);
    EXPECT_EQ(s.scaleY, 0.0);
    EXPECT_EQ(t.points[0].PlotX, 0);
    EXPECT_EQ(t.points[0].PlotY, 0);  // row kHeight - 0
}

TEST(TrackPlot, OneLatitudeFailsOnlyTheVerticalScale) {
    Track t({{11.0, 48.5}, {11.5, 48.5}, {12.0, 48.5}});
    const PlotScales s = t.Plot();
    EXPECT_TRUE(s.spanFailed);
    // The longitudes span one degree, so 320 / 1 = 320, and 11.5 lands at 0.5 * 320 = 160. The
    // failed latitude span leaves this axis untouched.
    EXPECT_EQ(s.scaleX, 320.0);
    EXPECT_EQ(s.scaleY, 0.0);
    const int32_t columns[] = {0, 160, 320};
    for (int32_t i = 0; i < 3; ++i) {
        EXPECT_EQ(t.points[i].PlotX, columns[i]);
        EXPECT_EQ(t.points[i].PlotY, 0);
    }
    EXPECT_EQ(BoundLabelText(t.bounds.MaxLongitude), "12");
    EXPECT_EQ(BoundLabelText(t.bounds.MinLongitude), "11");
}

TEST(TrackPlot, MapsBothAxesAndCutsTowardZero) {
    // Spans of 4 degrees over 10 x 6 pixels: 2.5 and 1.5 pixels per degree.
    Track t({{8.0, 40.0}, {12.0, 44.0}, {9.5, 42.5}, {11.9, 40.1}});
    const PlotScales s = t.Plot(10, 6);
    EXPECT_FALSE(s.spanFailed);
    EXPECT_EQ(s.scaleX, 2.5);
    EXPECT_EQ(s.scaleY, 1.5);
    // Third point: 1.5 * 2.5 = 3.75 and 2.5 * 1.5 = 3.75, both cut to 3. Fourth: 3.9 * 2.5 = 9.75
    // gives 9, and 0.1 * 1.5 = 0.15 gives 0.
    const std::pair<int32_t, int32_t> expected[] = {{0, 0}, {10, 6}, {3, 3}, {9, 0}};
    for (int32_t i = 0; i < 4; ++i) {
        EXPECT_EQ(t.points[i].PlotX, expected[i].first) << i;
        EXPECT_EQ(t.points[i].PlotY, expected[i].second) << i;
    }
}

TEST(TrackPlot, NegativeOffsetsCutTowardZero) {
    // Not from an export (its points never lie below the bounds), but the cut
    // must go toward zero, not down.
    TrackPoints points;
    points.Append(7.5, 39.0, 1);
    // The order is maximum before minimum, longitude before latitude; the offsets are taken from
    // 8.0 and 40.0.
    const TrackBounds bounds{12.0, 8.0, 44.0, 40.0};
    MapPlotPositions(points, bounds, PlotScales{2.5, 1.5, false});
    EXPECT_EQ(points[0].PlotX, -1);  // -1.25
    EXPECT_EQ(points[0].PlotY, -1);  // -1.5
}

TEST(TrackPlot, OnlyTheHeldPointsAreMapped) {
    Track t({{8.0, 40.0}, {12.0, 44.0}});
    // Reset empties the list but not the bounds, so 10.0 still maps to (10 - 8) * 2.5 = 5. Slot 1
    // is then beyond PointCount and must keep its 55.
    t.points.Reset();
    t.points.Append(10.0, 42.0, 7);
    t.points[1].PlotX = 55;
    t.Plot(10, 6);
    EXPECT_EQ(t.points[0].PlotX, 5);
    EXPECT_EQ(t.points[1].PlotX, 55);
}

TEST(TrackPlot, ProductsThatDoNotFitGiveTheStartEdge) {
    struct Case {
        double lon, scale;
        int32_t plotX;
    };
    // The minimum is 0, so the product is simply lon * scale. The cut comes before the range
    // check: 2147483647.5 still fits as 2147483647, whereas 2147483648.0 does not and gives 0.
    // Infinity times 0 is NaN and also gives 0.
    const Case cases[] = {
        {kNaN, 2.0, 0},
        {kInf, 2.0, 0},
        {-kInf, 2.0, 0},
        {kInf, 0.0, 0},
        {1.0, 1e300, 0},
        {-1.0, 1e300, 0},
        {1.0, 2147483647.5, 2147483647},
        {-1.0, 2147483648.9, -2147483648},
        {1.0, 2147483648.0, 0},
        {-1.0, 2147483649.0, 0},
    };
    for (const Case& c : cases) {
        TrackPoints points;
        points.Append(c.lon, 0.0, 1);
        // A value no case expects, so a position that was never written would show.
        points[0].PlotX = 77;
        MapPlotPositions(points, TrackBounds{1.0, 0.0, 1.0, 0.0}, PlotScales{c.scale, 1.0, false});
        EXPECT_EQ(points[0].PlotX, c.plotX) << c.lon << " * " << c.scale;
    }
}

TEST(TrackPlot, NotANumberAsLastPointFailsTheSpan) {
    Track t({{11.0, 48.0}, {12.0, 49.0}, {kNaN, kNaN}});
    const PlotScales s = t.Plot();
    // The maximum has become NaN while the minimum stayed at 11. NaN - 11 is NaN, which is not
    // greater than 0, so the span fails and all points fall to 0.
    EXPECT_TRUE(s.spanFailed);
    EXPECT_EQ(s.scaleX, 0.0);
    EXPECT_EQ(s.scaleY, 0.0);
    for (int32_t i = 0; i < t.points.PointCount; ++i) {
        EXPECT_EQ(t.points[i].PlotX, 0) << i;
        EXPECT_EQ(t.points[i].PlotY, 0) << i;
    }
    EXPECT_EQ(BoundLabelText(t.bounds.MaxLongitude), "NAN");
    EXPECT_EQ(BoundLabelText(t.bounds.MinLongitude), "11");
}

TEST(TrackPlot, NotANumberLetsTheNextPointResetTheMaxima) {
    // After a NaN maximum the next point takes it over, so an earlier, larger
    // point lies beyond the plot's far edge.
    Track t({{11.0, 48.0}, {12.0, 49.0}, {kNaN, kNaN}, {11.5, 48.5}});
    const PlotScales s = t.Plot();
    EXPECT_FALSE(s.spanFailed);
    // The bounds end at 11 to 11.5 and 48 to 48.5, so the scales are 320 / 0.5 and 240 / 0.5. The
    // second point, one degree from the minimum, therefore maps to 640 and 480.
    EXPECT_EQ(s.scaleX, 640.0);
    EXPECT_EQ(s.scaleY, 480.0);
    const std::pair<int32_t, int32_t> expected[] = {{0, 0}, {640, 480}, {0, 0}, {320, 240}};
    for (int32_t i = 0; i < 4; ++i) {
        EXPECT_EQ(t.points[i].PlotX, expected[i].first) << i;
        EXPECT_EQ(t.points[i].PlotY, expected[i].second) << i;
    }
}

TEST(TrackPlot, InfinitePositionGivesScaleZero) {
    Track t({{11.0, 48.0}, {kInf, -kInf}});
    const PlotScales s = t.Plot();
    EXPECT_FALSE(s.spanFailed);  // both spans are infinite, so greater than 0
    EXPECT_EQ(s.scaleX, 0.0);
    EXPECT_EQ(s.scaleY, 0.0);
    // Scale 0 comes from dividing the plot size by infinity. The infinite offsets then give NaN
    // products, which map to 0.
    EXPECT_EQ(t.points[1].PlotX, 0);
    EXPECT_EQ(t.points[1].PlotY, 0);
    EXPECT_EQ(BoundLabelText(t.bounds.MaxLongitude), "INF");
    EXPECT_EQ(BoundLabelText(t.bounds.MinLatitude), "-INF");
}

TEST(BoundLabelText, CutToFourDecimals) {
    struct Case {
        double bound;
        const char* text;
    };
    // The digits are cut, not rounded: 0.00019 gives "0.0001". A negative value that cuts to zero
    // shows no minus sign.
    const Case cases[] = {
        {static_cast<double>(11.57f), "11.5699"},
        {11.569999694824219, "11.5699"},
        {360.0, "360"},
        {0.0, "0"},
        {48.5, "48.5"},
        {-33.98765, "-33.9876"},
        {-0.00001, "0"},
        {0.00019, "0.0001"},
        {kNaN, "NAN"},
    };
    for (const Case& c : cases) EXPECT_EQ(BoundLabelText(c.bound), c.text) << c.bound;
}

TEST(BoundLabelText, KeepsTheLocaleSeparator) {
    // Unlike the GPX and table lines, the labels are for display and follow the locale.
    DecimalSeparatorGuard comma(',');
    EXPECT_EQ(BoundLabelText(static_cast<double>(11.57f)), "11,5699");
    EXPECT_EQ(BoundLabelText(360.0), "360");
}

}  // namespace
}  // namespace gpscard
