// The plot as the export draws it into Image2.
#include <gtest/gtest.h>

#include <set>
#include <utility>

#include "support/decimal_separator_guard.h"
#include "track_form_fixture.h"

namespace gpscard::testing {
namespace {

// Alpha is ff in both colours because pixel() returns opaque values for an image without
// transparency; a bare 0x000000 would never match.
constexpr QRgb kBlack = 0xff000000u;
constexpr QRgb kWhite = 0xffffffffu;
const QString kPlotFailed = QStringLiteral("Grafik kann nicht erstellt werden");

using Pixel = std::pair<int, int>;  // column, row

// Checks every pixel: black on the border and at `line`, white elsewhere.
// Returns the number of wrong pixels, so one bad plot gives one failure.
int WrongPixels(const QImage& image, const std::set<Pixel>& line) {
    int wrong = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            // The border counts as black whether or not the line touches it, so a line running
            // along the edge can't be told from the frame.
            const bool border =
                x == 0 || y == 0 || x == image.width() - 1 || y == image.height() - 1;
            const QRgb want = border || line.count({x, y}) ? kBlack : kWhite;
            if (image.pixel(x, y) != want) ++wrong;
        }
    }
    return wrong;
}

// East comes first here, as x before y, while PositionEntry takes north first.
fixtures::FixtureEntry At(float east, float north) {
    return PositionEntry("GPS", 10, 0, north, east, 100.0f);
}

class TrackPlotFormTest : public TrackFormTest {};

TEST_F(TrackPlotFormTest, DrawsTheTrackOneToOneNorthUp) {
    // 40 pixels per degree both ways on the 320 x 240 plot. Columns
    // (lon - 10) * 40, rows 240 - (lat - 40) * 40: (0,120) (160,120)
    // (160,0) (160,240) (320,240); row 240 lies below the picture.
    InsertCard(CardWith({PositionEntry("INIT", 10, 0, 45.0f, 12.0f, 1.0f), At(10, 43), At(14, 43),
                         At(14, 46), At(14, 40), At(18, 40)}));
    TForm1& f = Form();
    EXPECT_FALSE(f.Image2.Visible());
    Export();
    ASSERT_TRUE(errors.shown.isEmpty()) << errors.shown.join('|').toStdString();

    EXPECT_TRUE(f.Image2.Visible());
    // 320 pixels over 18 - 10 = 8 degrees of longitude, and 240 pixels over 46 - 40 = 6 degrees of
    // latitude.
    EXPECT_EQ(f.State.PlotScaleX, 40.0);
    EXPECT_EQ(f.State.PlotScaleY, 40.0);
    const QImage& plot = f.Image2.Picture();
    ASSERT_EQ(plot.size(), QSize(320, 240));
    ASSERT_EQ(plot.size(), QSize(f.Image2.Width(), f.Image2.Height()));
    // The INIT entry lies inside the bounds and wouldn't change the scale. If it were not left
    // out, it would show as an extra stroke here and as a shifted index in the points below.
    std::set<Pixel> line;
    for (int x = 0; x <= 160; ++x) line.insert({x, 120});
    // Covers the way up to row 0 and back down to row 240. The last leg runs along row 240 and
    // leaves no pixel, so it isn't in the set.
    for (int y = 0; y < 240; ++y) line.insert({160, y});
    EXPECT_EQ(WrongPixels(plot, line), 0);

    const int32_t columns[] = {0, 160, 160, 160, 320};
    // PlotY counts upwards from the southernmost latitude, (43 - 40) * 40 = 120, and the picture
    // row is 240 - PlotY. North 46 therefore has PlotY 240 but row 0.
    const int32_t plotY[] = {120, 120, 240, 0, 0};
    for (int32_t i = 0; i < 5; ++i) {
        EXPECT_EQ(f.State.TrackPoints[i].PlotX, columns[i]) << i;
        EXPECT_EQ(f.State.TrackPoints[i].PlotY, plotY[i]) << i;
    }
    EXPECT_EQ(f.Label15.Caption(), "10");
    EXPECT_EQ(f.Label16.Caption(), "18");
    EXPECT_EQ(f.Label17.Caption(), "46");
    EXPECT_EQ(f.Label18.Caption(), "40");
    EXPECT_EQ(f.StatusBar1.SimpleText(), "GPS Datensatz wird erstellt.");
    EXPECT_EQ(f.ProgressBar1.Position(), 0);
}

class BoundLabelFormTest : public TrackFormTest, public ::testing::WithParamInterface<char> {};

// As floats, 11.57 and 48.1 are stored slightly low, about 11.5699997 and 48.0999985. Cutting
// gives 5699 and 0999, where rounding would give 57 and 1. 12 and 48.5 are exact and show no
// trailing zeros.
TEST_P(BoundLabelFormTest, LabelsCutToFourPlacesInTheLocalesFormat) {
    DecimalSeparatorGuard separator(GetParam());
    InsertCard(CardWith({At(11.57f, 48.1f), At(12.0f, 48.5f)}));
    TForm1& f = Form();
    Export();
    ASSERT_TRUE(errors.shown.isEmpty()) << errors.shown.join('|').toStdString();
    const QString sep(QChar::fromLatin1(GetParam()));
    EXPECT_EQ(f.Label15.Caption(), "11" + sep + "5699");
    EXPECT_EQ(f.Label16.Caption(), "12");
    EXPECT_EQ(f.Label17.Caption(), "48" + sep + "5");
    EXPECT_EQ(f.Label18.Caption(), "48" + sep + "0999");
}

INSTANTIATE_TEST_SUITE_P(Separators, BoundLabelFormTest, ::testing::Values('.', ','));

struct FailedSpanCase {
    const char* name;
    std::vector<fixtures::FixtureEntry> entries;
    // Stays 0 when the longitudes have no positive span. The latitude scale is 0 in every case, so
    // it needs no field.
    double scaleX;
    const char *minLon, *maxLon, *maxLat, *minLat;  // Label15 .. Label18
};

TEST_F(TrackPlotFormTest, SpanThatIsNotPositiveReportsAndStillDraws) {
    // Without points the bounds keep their starting values, minimum 360 and maximum 0, and the
    // labels show them as they are. The INIT entry's position must not replace them.
    const FailedSpanCase cases[] = {
        {"no points",
         {PositionEntry("INIT", 1, 2, 48.5f, 11.5f, 1.0f)},
         0.0,
         "360",
         "0",
         "0",
         "360"},
        {"one point", {At(11.25f, 48.5f)}, 0.0, "11.25", "11.25", "48.5", "48.5"},
        // Every point on row 240, below the picture: the whole line is cut off.
        {"one latitude", {At(10, 45), At(14, 45), At(18, 45)}, 40.0, "10", "18", "45", "45"},
    };
    for (const FailedSpanCase& c : cases) {
        SCOPED_TRACE(c.name);
        InsertCard(CardWith(c.entries));
        TForm1& f = Form();
        Export();
        // The failure is told in the status bar only; no error box opens.
        ASSERT_TRUE(errors.shown.isEmpty()) << errors.shown.join('|').toStdString();
        EXPECT_EQ(f.StatusBar1.SimpleText(), kPlotFailed);
        EXPECT_TRUE(f.Image2.Visible());
        // For "one latitude" the longitudes still span 8 degrees, so this scale is 320 / 8 = 40
        // while the other is 0. From the second case on, the card exported at the end of the loop
        // has left both scales at 40, so a 0 here was set by this export.
        EXPECT_EQ(f.State.PlotScaleX, c.scaleX);
        EXPECT_EQ(f.State.PlotScaleY, 0.0);
        for (int32_t i = 0; i < f.State.TrackPoints.PointCount; ++i)
            EXPECT_EQ(f.State.TrackPoints[i].PlotY, 0) << i;
        ASSERT_EQ(f.Image2.Picture().size(), QSize(320, 240));
        // Also shows that each plot covers the previous one completely.
        EXPECT_EQ(WrongPixels(f.Image2.Picture(), {}), 0);
        EXPECT_EQ(f.Label15.Caption(), c.minLon);
        EXPECT_EQ(f.Label16.Caption(), c.maxLon);
        EXPECT_EQ(f.Label17.Caption(), c.maxLat);
        EXPECT_EQ(f.Label18.Caption(), c.minLat);
        // The next card draws a line again, over which the next case draws.
        InsertCard(CardWith({At(10, 40), At(18, 46)}));
        Export();
        // Pixels are compared with a bare frame, so a count above 0 means that a line was drawn.
        // Without one, the next case's check for a clean plot would prove nothing.
        EXPECT_GT(WrongPixels(f.Image2.Picture(), {}), 0);
    }
}

}  // namespace
}  // namespace gpscard::testing
