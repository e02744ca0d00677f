/*
 * Pins the exact text of table and GPX lines, and the rule for which entries become track points.
 * The line tests go through helpers that fill a line store and return its lines as bytes, so
 * blanks, signs and digits all count. Tests named for both separators repeat the same call under a
 * decimal comma and expect unchanged output.
 */
#include "track/track_format.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "platform/core/number_text.h"
#include "platform/core/platform_error.h"
#include "support/decimal_separator_guard.h"
#include "support/report_lines.h"

namespace gpscard {
namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

TEST(TableTimeText, TwoDigitsEach) {
    struct Case {
        int hour, minute;
        const char* text;
    };
    // Two digits are a minimum, not a limit: hour 100 keeps its three, giving "10005".
    const Case cases[] = {
        {14, 30, "1430"}, {7, 30, "0730"},  {14, 3, "1403"},  {9, 5, "0905"},
        {0, 0, "0000"},   {10, 10, "1010"}, {23, 59, "2359"}, {100, 5, "10005"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(TableTimeText(c.hour, c.minute), c.text) << c.hour << ":" << c.minute;
}

TEST(AltitudeText, CutTowardZero) {
    struct Case {
        double metres;
        const char* text;
    };
    // Cut, not rounded: 512.7 gives 512 and -3.7 gives -3. Values that cut to zero lose their
    // sign, so -0.4 reads "0", and 5e9 shows that the whole number may exceed 32 bits.
    const Case cases[] = {
        {-3.7, "-3"},
        {512.7, "512"},
        {0.4, "0"},
        {-0.4, "0"},
        {-0.0, "0"},
        {8848.99, "8848"},
        {static_cast<double>(float(512.7f)), "512"},
        {5e9, "5000000000"},
    };
    for (const Case& c : cases) EXPECT_EQ(AltitudeText(c.metres), c.text) << c.metres;
}

TEST(AltitudeText, NotFiniteRaisesTheFloatingPointError) {
    // 1e19 is finite, but it lies beyond the signed 64-bit range, which ends near 9.22e18, and
    // must raise like the others.
    for (double metres : {kNaN, kInf, -kInf, 1e19})
        EXPECT_THROW(AltitudeText(metres), PlatformError) << metres;
}

TEST(GpxLines, HeaderAndFooter) {
    EXPECT_EQ(GpxHeaderLines(),
              QByteArrayList({"<gpx>", "<trk>", "<name>Morvanto</name>", "<trkseg>"}));
    EXPECT_EQ(GpxFooterLines(), QByteArrayList({"</trkseg>", "</trk>", "</gpx>"}));
}

TEST(GpxLines, PointInBothSeparators) {
    const QByteArrayList expected = {"<trkpt lat=\"48.5\" lon=\"11.25\">", "<ele>512</ele>",
                                     "</trkpt>"};
    EXPECT_EQ(GpxPointLines(48.5, 11.25, 512.7), expected);
    // From here to the end of the test the separator is a comma; the guard puts the old one back
    // even if a check fails.
    DecimalSeparatorGuard comma(',');
    EXPECT_EQ(GpxPointLines(48.5, 11.25, 512.7), expected);
}

TEST(GpxLines, PointSouthWithNegativeAltitude) {
    // The single-precision -33.9 widened to double is no longer exactly -33.9, and the text shows
    // it to 15 significant digits.
    EXPECT_EQ(GpxPointLines(static_cast<double>(-33.9f), 18.5, -3.7),
              QByteArrayList(
                  {"<trkpt lat=\"-33.9000015258789\" lon=\"18.5\">", "<ele>-3</ele>", "</trkpt>"}));
}

TEST(GpxLines, PointWithNaNAltitudeRaises) {
    EXPECT_THROW(GpxPointLines(48.5, 11.25, kNaN), PlatformError);
}

TEST(TableLine, JoinsByThreeBlanksInBothSeparators) {
    const QByteArray expected = "0905   48.5   11.25   512";
    EXPECT_EQ(TableLine(9, 5, 48.5, 11.25, 512.7), expected);
    DecimalSeparatorGuard comma(',');
    EXPECT_EQ(TableLine(9, 5, 48.5, 11.25, 512.7), expected);
    // Here too the widened float shows its rounding: 48.1f is written as 48.0999984741211.
    EXPECT_EQ(TableLine(14, 30, static_cast<double>(48.1f), 11.25, -3.7),
              "1430   48.0999984741211   11.25   -3");
}

TEST(TableLine, NaNAltitudeRaises) {
    EXPECT_THROW(TableLine(9, 5, 48.5, 11.25, -kInf), PlatformError);
}

TEST(EntryGivesPoint, FolderAndEast) {
    struct Case {
        const char* folder;
        double east;
        bool gives;
    };
    // Only the exact folder name "INIT" is left out; "init", "INIT " and "INI" count as ordinary
    // folders. East must be greater than zero, which rules out both zeros and NaN, while 1e-45 and
    // infinity pass.
    const Case cases[] = {
        {"BILDER", 11.25, true}, {"INIT", 11.25, false},  {"init", 11.25, true},
        {"INIT ", 11.25, true},  {"INI", 11.25, true},    {"", 11.25, true},
        {"BILDER", 0.0, false},  {"BILDER", -0.0, false}, {"BILDER", -11.25, false},
        {"BILDER", kNaN, false}, {"BILDER", 1e-45, true}, {"BILDER", kInf, true},
        {"INIT", kNaN, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(EntryGivesPoint(c.folder, c.east), c.gives) << c.folder << " " << c.east;
}

}  // namespace
}  // namespace gpscard
