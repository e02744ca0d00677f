// From an entry's stored fields to the EXIF tags of a picture, each tagged
// picture read back by three independent readers.
#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <cmath>
#include <limits>

#include "geo/geotag.h"
#include "geo_tools.h"

namespace gpscard::testing {
namespace {

// One row of the table: the stored entry that goes in and the texts that must come out. The
// expected texts are spelled the way exiv2 prints the values, with the reference put in front, so
// they can be compared as plain strings.
struct TagCase {
    const char* name;
    TocEntry entry;
    // Empty latitude: the picture must come back untouched.
    const char* latitude;  // "ref d/1 m/1 s/10000"
    const char* longitude;
    // The reference is 0 at or above sea level and 1 below it; the number itself carries no sign,
    // so -12.5 m is "1 1250/100".
    const char* altitude;  // "ref n/100", empty for none
    // Date and time of the fix in universal time, unlike the two fields after them. Both are empty
    // when the entry's date or time is impossible.
    const char* dateStamp;
    const char* timeStamp;
    // The same moment on a Berlin clock, with its distance from universal time in the next field:
    // 23:30:07 on 31 December becomes 00:30:07 on 1 January at +01:00.
    const char* dateTimeOriginal;
    const char* offset;
    const char* problems;  // codes, joined by " "
};

const float kNaN = std::numeric_limits<float>::quiet_NaN();
const float kInf = std::numeric_limits<float>::infinity();

// Dates are day, month, two-digit year. The expected seconds follow the stored float, not the
// decimal literal: 13.405 degrees would be 24 minutes 18 seconds exactly, but the nearest float
// lies slightly lower and gives 17.9990, hence 179990/10000.
const TagCase kCases[] = {
    {"NorthEast", Entry(52.52f, 13.405f, 34.5f, {15, 6, 24}, 10, 20, 30),
     "N 52/1 31/1 120016/10000", "E 13/1 24/1 179990/10000", "0 3450/100", "2024:06:15",
     "10/1 20/1 30/1", "2024:06:15 12:20:30", "+02:00", ""},
    {"NorthWestZeroHeight", Entry(40.7128f, -74.006f, 0.0f, {1, 1, 99}, 12, 0, 0),
     "N 40/1 42/1 460767/10000", "W 74/1 0/1 215881/10000", "0 0/100", "1999:01:01", "12/1 0/1 0/1",
     "1999:01:01 13:00:00", "+01:00", ""},
    {"SouthEastBelowSeaNextDay", Entry(-33.8688f, 151.2093f, -12.5f, {31, 12, 23}, 23, 30, 7),
     "S 33/1 52/1 76840/10000", "E 151/1 12/1 334973/10000", "1 1250/100", "2023:12:31",
     "23/1 30/1 7/1", "2024:01:01 00:30:07", "+01:00", ""},
    {"SouthWestLeapDay", Entry(-22.9068f, -43.1729f, 1234.567f, {29, 2, 24}, 0, 0, 0),
     "S 22/1 54/1 244775/10000", "W 43/1 10/1 224442/10000", "0 123457/100", "2024:02:29",
     "0/1 0/1 0/1", "2024:02:29 01:00:00", "+01:00", ""},
    // 59.99998 s round up to a whole minute, never to 60 s; a height just
    // below zero that rounds to 0 is above sea level.
    {"SecondsCarryIntoMinute", Entry(0.016666664555f, 89.9f, -0.004f, {10, 10, 10}, 5, 6, 7),
     "N 0/1 1/1 0/10000", "E 89/1 54/1 55/10000", "0 0/100", "2010:10:10", "5/1 6/1 7/1",
     "2010:10:10 07:06:07", "+02:00", ""},
    {"RoundsToZeroSideAndImpossibleDate", Entry(-1e-8f, 10.5f, 5.0f, {1, 13, 24}, 25, 0, 0),
     "N 0/1 0/1 0/10000", "E 10/1 30/1 0/10000", "0 500/100", "", "", "", "", "bad_date bad_time"},
    {"NoFix", Entry(0.0f, 0.0f, 100.0f, {1, 1, 24}, 1, 2, 3), "", "", "", "", "", "", "",
     "no_position"},
    {"NaNLatitude", Entry(kNaN, 10.0f, 0.0f, {1, 1, 24}, 1, 2, 3), "", "", "", "", "", "", "",
     "no_position"},
    {"InfiniteLongitude", Entry(10.0f, kInf, 0.0f, {1, 1, 24}, 1, 2, 3), "", "", "", "", "", "", "",
     "no_position"},
    {"LatitudePastThePole", Entry(90.5f, 10.0f, 0.0f, {1, 1, 24}, 1, 2, 3), "", "", "", "", "", "",
     "", "no_position"},
};

// The signed decimal value of "ref d/1 m/1 s/10000".
double SignedDegrees(const std::string& text) {
    // Part 0 is the reference letter, parts 1 to 3 are degrees, minutes and seconds. The indexes
    // are not checked, so the caller must pass a complete text.
    const QStringList parts = QString::fromStdString(text).split(u' ');
    // The scale runs 1, 60, 3600. "N 52/1 31/1 120016/10000" gives 52 + 31/60 + 12.0016/3600,
    // about 52.52000044.
    double value = 0, scale = 1;
    for (int i = 1; i < 4; ++i) {
        const QStringList r = parts[i].split(u'/');
        value += r[0].toDouble() / r[1].toDouble() / scale;
        scale *= 60;
    }
    return (parts[0] == u"S" || parts[0] == u"W") ? -value : value;
}

// Turns the expected altitude text into signed metres. The denominator is taken to be 100 and is
// not read: "1 1250/100" gives -12.5.
double SignedAltitude(const std::string& text) {
    const QStringList parts = QString::fromStdString(text).split(u' ');
    const double metres = parts[1].split(u'/')[0].toDouble() / 100.0;
    return parts[0] == u"1" ? -metres : metres;
}

// exiv2 -pv: "0x0002 GPSInfo GPSLatitude Rational 3 52/1 31/1 120016/10000"
std::map<std::string, std::string> Exiv2Values(const QByteArray& text) {
    std::map<std::string, std::string> values;
    for (const QByteArray& line : text.split('\n')) {
        // The columns are padded with a varying number of spaces; simplified() reduces them to
        // one, so each word gets a fixed index.
        const QStringList f = QString::fromUtf8(line).simplified().split(u' ');
        // Words 1 and 2 form the key, such as "GPSInfo.GPSLatitude", and everything from word 5 on
        // is the value, which may itself contain spaces. Lines without a value are left out.
        if (f.size() >= 6)
            values[(f[1] + u'.' + f[2]).toStdString()] = f.mid(5).join(u' ').toStdString();
    }
    return values;
}

// GoogleTest finds this overload through the namespace of TagCase and prints the case's name in
// failure messages instead of the raw bytes of the struct.
void PrintTo(const TagCase& c, std::ostream* os) { *os << c.name; }

// GoogleTest builds a new fixture for every case, so each one writes into its own folder, which is
// removed with the fixture.
class GeotagTagsTest : public ::testing::TestWithParam<TagCase> {
protected:
    QTemporaryDir dir;
    const QTimeZone berlin{"Europe/Berlin"};
};

TEST_P(GeotagTagsTest, WritesTheTagsEveryReaderAgreesOn) {
    const TagCase& c = GetParam();
    // The zone comes from the time zone data of the system. Without it the local times below could
    // not be computed, so the test stops here.
    ASSERT_TRUE(berlin.isValid());
    const QByteArray plain = MakeJpeg(32, 24);
    const GeotagResult result = GeotagJpeg(plain, c.entry, berlin);

    // The codes are compared in the order they are reported, so "bad_date bad_time" also fixes
    // that the date is reported first.
    QStringList codes;
    for (const GeoProblem& p : result.problems) codes << p.code;
    EXPECT_EQ(codes.join(u' ').toStdString(), c.problems);
    // A refused position must leave the picture identical byte for byte. These cases end here,
    // before any external program is needed.
    if (QByteArray(c.latitude).isEmpty()) {
        EXPECT_FALSE(result.tagged);
        EXPECT_EQ(result.bytes, plain);
        return;
    }
    ASSERT_TRUE(result.tagged);
    // The skip comes after the checks on problems and on untouched pictures, so those still run on
    // a machine without the readers.
    if (const QString missing = MissingTool({"exiftool", "exiv2", "gpsbabel"}); !missing.isEmpty())
        GTEST_SKIP() << missing.toStdString() << " is not installed (./test.sh installs it)";
    const QString path = dir.filePath("tagged.jpg");
    ASSERT_TRUE(WriteFile(path, result.bytes));

    const std::string lat = c.latitude, lon = c.longitude, alt = c.altitude;

    // exiv2: the rationals exactly as written.
    const ToolRun exiv2 = RunTool("exiv2", {"-pv", path});
    // exiv2 is judged by the values it prints, not by its exit code.
    ASSERT_TRUE(exiv2.finished) << exiv2.err.toStdString();
    auto values = Exiv2Values(exiv2.out);
    // Looking up a key that was not printed yields an empty string. That is how the case with the
    // impossible date, whose expected stamps are empty, shows that those tags are not there.
    EXPECT_EQ(values["GPSInfo.GPSVersionID"], "2 3 0 0");
    EXPECT_EQ(values["GPSInfo.GPSLatitudeRef"] + ' ' + values["GPSInfo.GPSLatitude"], lat);
    EXPECT_EQ(values["GPSInfo.GPSLongitudeRef"] + ' ' + values["GPSInfo.GPSLongitude"], lon);
    EXPECT_EQ(values["GPSInfo.GPSAltitudeRef"] + ' ' + values["GPSInfo.GPSAltitude"], alt);
    EXPECT_EQ(values["GPSInfo.GPSDateStamp"], c.dateStamp);
    EXPECT_EQ(values["GPSInfo.GPSTimeStamp"], c.timeStamp);
    EXPECT_EQ(values["GPSInfo.GPSMapDatum"], "WGS-84");
    EXPECT_EQ(values["Photo.DateTimeOriginal"], c.dateTimeOriginal);
    EXPECT_EQ(values["Photo.DateTimeDigitized"], c.dateTimeOriginal);
    EXPECT_EQ(values["Photo.OffsetTimeOriginal"], c.offset);

    // exiftool: signed decimal values.
    const ToolRun exiftool =
        RunTool("exiftool", {"-n", "-json", "-Composite:GPSLatitude", "-Composite:GPSLongitude",
                             "-Composite:GPSAltitude", path});
    ASSERT_EQ(exiftool.exitCode, 0) << exiftool.err.toStdString();
    // exiftool prints an array with one object per file, and -n makes it give plain numbers
    // instead of formatted text.
    const QJsonObject tags = QJsonDocument::fromJson(exiftool.out).array().at(0).toObject();
    // One step of the written seconds, 1/10000, is about 2.8e-8 degrees, so this tolerance still
    // notices a difference of a single step.
    EXPECT_NEAR(tags["GPSLatitude"].toDouble(), SignedDegrees(lat), 1e-9);
    EXPECT_NEAR(tags["GPSLongitude"].toDouble(), SignedDegrees(lon), 1e-9);
    EXPECT_NEAR(tags["GPSAltitude"].toDouble(), SignedAltitude(alt), 1e-9);

    // gpsbabel prints six decimals and tenths of a metre.
    const ToolRun babel =
        RunTool("gpsbabel", {"-i", "exif", "-f", path, "-o", "unicsv", "-F", "-"});
    ASSERT_EQ(babel.exitCode, 0) << babel.err.toStdString();
    const auto rows = UnicsvRows(babel.out);
    ASSERT_EQ(rows.size(), 1u) << babel.out.toStdString();
    // Half a unit of the sixth decimal, the largest error that rounding to six decimals can add.
    EXPECT_NEAR(rows[0].at("Latitude").toDouble(), SignedDegrees(lat), 5e-7);
    EXPECT_NEAR(rows[0].at("Longitude").toDouble(), SignedDegrees(lon), 5e-7);
    // Half of a tenth of a metre, plus a little room for floating-point error.
    EXPECT_NEAR(rows[0].at("Altitude").toDouble(), SignedAltitude(alt), 0.051);
}

// The case name becomes the end of the test's name, so names must be unique and consist of letters
// and digits only.
INSTANTIATE_TEST_SUITE_P(Entries, GeotagTagsTest, ::testing::ValuesIn(kCases),
                         [](const auto& param) { return std::string(param.param.name); });

}  // namespace
}  // namespace gpscard::testing
