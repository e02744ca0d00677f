/*
 * Compares rendered track pictures with expected pixels. Most tests build points with chosen plot
 * positions, render them to a QImage and pass it to a helper that checks each pixel against a
 * border plus a set of line pixels. Geographic coordinates stay 0 throughout, since the expected
 * lines follow from PlotX and PlotY alone.
 */
#include <gtest/gtest.h>

#include <set>
#include <utility>

#include "track/track_plot.h"

namespace gpscard {
namespace {

// QRgb is laid out as alpha, red, green, blue, so both colours are fully opaque and a pixel with
// other alpha would not match.
constexpr QRgb kBlack = 0xff000000u;
constexpr QRgb kWhite = 0xffffffffu;

using Pixel = std::pair<int, int>;  // column, row

TrackPoints PointsAt(std::initializer_list<Pixel> plotPositions) {
    TrackPoints points;
    int32_t n = 1;
    for (const auto& [x, y] : plotPositions) {
        points.Append(0.0, 0.0, n++);
        // Append takes no plot position, so it is written afterwards into the slot just filled, at
        // PointCount - 1.
        points[points.PointCount - 1].PlotX = x;
        points[points.PointCount - 1].PlotY = y;
    }
    return points;
}

bool OnBorder(const QImage& image, int x, int y) {
    return x == 0 || y == 0 || x == image.width() - 1 || y == image.height() - 1;
}

// Every pixel of the picture: the border black, and inside it black exactly
// at `line`.
void ExpectPlot(const QImage& image, int width, int height, const std::set<Pixel>& line) {
    // A failed ASSERT leaves only this helper, not the calling test, but it keeps the loops from
    // reading a null or wrongly sized image.
    ASSERT_FALSE(image.isNull());
    ASSERT_EQ(image.width(), width);
    ASSERT_EQ(image.height(), height);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const bool black = OnBorder(image, x, y) || line.count({x, y}) > 0;
            EXPECT_EQ(image.pixel(x, y), black ? kBlack : kWhite) << "pixel " << x << "," << y;
        }
    }
}

TEST(RenderTrackPlot, NoPointsGivesWhiteWithBlackBorder) {
    ExpectPlot(RenderTrackPlot(TrackPoints{}, 32, 24), 32, 24, {});
}

TEST(RenderTrackPlot, OnePointDrawsNoLine) {
    ExpectPlot(RenderTrackPlot(PointsAt({{10, 12}}), 32, 24), 32, 24, {});
}

TEST(RenderTrackPlot, LineThroughThreePointsNorthUp) {
    // Rows are height - PlotY: (3, 12) is row 12, (9, 12) row 12, (9, 4) row 20.
    const QImage image = RenderTrackPlot(PointsAt({{3, 12}, {9, 12}, {9, 4}}), 16, 24);
    std::set<Pixel> line;
    for (int x = 3; x <= 9; ++x) line.insert({x, 12});
    // The corner (9, 12) belongs to both segments and the set keeps it once, giving 7 + 9 - 1 = 15
    // pixels.
    for (int y = 12; y <= 20; ++y) line.insert({9, y});
    ExpectPlot(image, 16, 24, line);
}

TEST(RenderTrackPlot, OnlyTheHeldPointsAreDrawn) {
    TrackPoints points = PointsAt({{3, 12}, {9, 12}, {9, 4}});
    // The third point stays in storage but no longer counts, so the segment down to row 20 must be
    // missing.
    points.PointCount = 2;
    std::set<Pixel> line;
    for (int x = 3; x <= 9; ++x) line.insert({x, 12});
    ExpectPlot(RenderTrackPlot(points, 16, 24), 16, 24, line);
}

TEST(RenderTrackPlot, LineOnRowHeightIsCutOff) {
    // All points on one latitude lie at PlotY 0, one row below the picture.
    ExpectPlot(RenderTrackPlot(PointsAt({{0, 0}, {8, 0}, {16, 0}}), 16, 12), 16, 12, {});
}

TEST(RenderTrackPlot, FarOffPositionsDoNotFailTheDrawing) {
    // With PlotY at INT32_MIN, 12 - PlotY is 2147483660, which does not fit in 32 bits. Only two
    // border corners are checked, not the course of the line.
    const QImage image =
        RenderTrackPlot(PointsAt({{INT32_MIN, INT32_MAX}, {INT32_MAX, INT32_MIN}, {5, 5}}), 16, 12);
    ASSERT_FALSE(image.isNull());
    EXPECT_EQ(image.pixel(0, 0), kBlack);
    EXPECT_EQ(image.pixel(15, 11), kBlack);
}

TEST(RenderTrackPlot, SizeNotPositiveGivesNullImage) {
    EXPECT_TRUE(RenderTrackPlot(TrackPoints{}, 0, 24).isNull());
    EXPECT_TRUE(RenderTrackPlot(TrackPoints{}, 32, -1).isNull());
}

TEST(RenderTrackPlot, TinyPicturesAreAllBorder) {
    // Pixel serves as width and height here. With one side at most 2, each pixel touches an edge:
    // 3 by 2 has only rows 0 and 1.
    for (const auto& [w, h] : {Pixel{1, 1}, Pixel{2, 1}, Pixel{2, 2}, Pixel{3, 2}})
        ExpectPlot(RenderTrackPlot(TrackPoints{}, w, h), w, h, {});
}

}  // namespace
}  // namespace gpscard
