// Tagging keeps every picture as it was: the same pixels, the thumbnail, the
// tags it had, and a file other tools can still write to.
#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

#include "geo/geotag.h"
#include "geo_tools.h"
#include "jpeg_variants.h"

namespace gpscard::testing {
namespace {

// Tags JPEGs of many shapes and lets outside programs judge the result: djpeg compares the pixels,
// and exiftool reads the tags, validates the file and writes to it. This helper returns the first
// object of exiftool's JSON; when the tool fails, the object is empty, so a failure shows up as
// missing tags. The parameterised test covers pictures that must take the position. The test at
// the end covers input that must come back unchanged with one problem reported.
QJsonObject ExiftoolJson(const QStringList& arguments) {
    const ToolRun run = RunTool("exiftool", QStringList{"-json"} + arguments);
    return QJsonDocument::fromJson(run.out).array().at(0).toObject();
}

class GeotagVariantTest : public ::testing::TestWithParam<Variant> {
protected:
    // A skip in SetUp keeps the test body from running, so a machine without the tools reports
    // skipped tests and not failed ones.
    void SetUp() override {
        if (const QString missing = MissingTool({"exiftool", "djpeg"}); !missing.isEmpty())
            GTEST_SKIP() << missing.toStdString() << " is not installed (./test.sh installs it)";
    }
    QString Write(const char* name, const QByteArray& bytes) {
        const QString path = dir.filePath(name);
        // ASSERT_TRUE would not compile here, as it returns without a value from a function that
        // gives back a path.
        EXPECT_TRUE(WriteFile(path, bytes));
        return path;
    }
    // GoogleTest makes a new fixture for each test, so the fixed file names before.jpg and
    // after.jpg don't collide between variants.
    QTemporaryDir dir;
};

TEST_P(GeotagVariantTest, KeepsThePictureAndAddsThePosition) {
    const Variant& v = GetParam();
    const QByteArray thumbnail = MakeJpeg(8, 6);
    const QByteArray original = v.make(thumbnail);
    const TocEntry entry = Entry(47.25f, -3.5f, 12.0f, {2, 3, 24}, 4, 5, 6);
    const GeotagResult result = GeotagJpeg(original, entry, QTimeZone::utc());
    ASSERT_TRUE(result.tagged);
    // The variants with a thumbnail are also the ones that bring their own date and camera make,
    // so this one flag decides several expectations below.
    EXPECT_EQ(result.hadDateTimeOriginal, v.hasThumbnail);
    const QString before = Write("before.jpg", original);
    const QString after = Write("after.jpg", result.bytes);

    const ToolRun pixelsBefore = RunTool("djpeg", {"-ppm", before});
    const ToolRun pixelsAfter = RunTool("djpeg", {"-ppm", after});
    // Without this, two failed djpeg runs would both give empty output and pass as equal pixels.
    ASSERT_FALSE(pixelsBefore.out.isEmpty());
    EXPECT_EQ(pixelsAfter.out, pixelsBefore.out);
    // Zeros that followed the picture must still be at its end after tagging.
    if (v.trailingZeros > 0) {
        EXPECT_TRUE(result.bytes.endsWith(QByteArray(v.trailingZeros, '\0')));
    }

    const QJsonObject tags =
        ExiftoolJson({"-n", "-Composite:GPSLatitude", "-Composite:GPSLongitude",
                      "-DateTimeOriginal", "-GPSSatellites", "-Make", after});
    // With -n exiftool gives plain signed numbers instead of text in degrees. 47.25 and -3.5 are
    // exact in binary and come to whole minutes, 47° 15' and 3° 30', so no rounding gets in the
    // way.
    EXPECT_DOUBLE_EQ(tags["GPSLatitude"].toDouble(), 47.25);
    EXPECT_DOUBLE_EQ(tags["GPSLongitude"].toDouble(), -3.5);
    EXPECT_FALSE(tags.contains("GPSSatellites"));
    // A date the picture already had stays. Otherwise it comes from the entry: day 2, month 3,
    // year 24 at 04:05:06, with no shift because the zone is UTC.
    EXPECT_EQ(tags["DateTimeOriginal"].toString(),
              v.hasThumbnail ? kOldDateTime : "2024:03:02 04:05:06");
    if (v.hasThumbnail) {
        EXPECT_EQ(tags["Make"].toString(), "Testcam");
        EXPECT_EQ(RunTool("exiftool", {"-b", "-ThumbnailImage", after}).out, thumbnail);
    }

    const QJsonObject validation = ExiftoolJson({"-validate", "-warning", "-error", "-a", after});
    EXPECT_FALSE(validation.contains("Error")) << validation["Error"].toString().toStdString();
    // A block we made holds every tag the validator asks for; a cut-off
    // scan stays what it was.
    if (v.validation) {
        // Either field may be absent and then reads as empty text; trimming removes the joining
        // space left over.
        const QString warnings =
            validation["Validate"].toString() + u' ' + validation["Warning"].toString();
        EXPECT_EQ(warnings.trimmed().toStdString(), v.validation);
    }
    // This rewrites after.jpg in place, so it has to follow the checks of the tagged file.
    const ToolRun artist = RunTool("exiftool", {"-overwrite_original", "-Artist=x", after});
    EXPECT_EQ(artist.exitCode, 0) << artist.err.toStdString();
    EXPECT_EQ(ExiftoolJson({"-Artist", after})["Artist"].toString(), "x");
}

INSTANTIATE_TEST_SUITE_P(Pictures, GeotagVariantTest, ::testing::ValuesIn(kVariants),
                         [](const auto& param) { return std::string(param.param.name); });

// One input that must be refused, with the problem code expected for it.
struct Refused {
    const char* name;
    QByteArray bytes;
    const char* code;
};

TEST(GeotagRefusedTest, LeavesThePictureAsItWasWithAProblem) {
    // The lengths are given because the data holds zero bytes, at which the array would otherwise
    // end. The broken segment claims 65535 bytes while 9 follow its length field. Its text is a
    // separate literal because the E of Exif would otherwise be read as part of the hex escape.
    const Refused cases[] = {
        {"broken EXIF segment",
         QByteArray("\xff\xd8\xff\xe1\xff\xff"
                    "Exif\0\0abc",
                    15),
         "metadata_refused"},
        // The library drops these bytes and the tags with them.
        {"junk between start and scan",
         QByteArray::fromHex(
             "ffd8003f000c2cd8237c358b0011000102121371c136a2ffda00080101b1063f02b1"
             "0003010018c8000000ffd2000040ffef00007a68df190053ffffffffffffff0f1e06"),
         "metadata_refused"},
        {"PNG", QByteArray("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16), "not_jpeg"},
        {"empty", QByteArray(), "not_jpeg"},
    };
    const TocEntry entry = Entry(47.25f, -3.5f, 12.0f, {2, 3, 24}, 4, 5, 6);
    for (const Refused& c : cases) {
        const GeotagResult result = GeotagJpeg(c.bytes, entry, QTimeZone::utc());
        EXPECT_FALSE(result.tagged) << c.name;
        EXPECT_EQ(result.bytes, c.bytes) << c.name;
        // Stops here if the list is empty, since the next line reads its first element.
        ASSERT_EQ(result.problems.size(), 1u) << c.name;
        EXPECT_EQ(result.problems[0].code.toStdString(), c.code) << c.name;
    }
}

}  // namespace
}  // namespace gpscard::testing
