// The XMP sidecar, read by exiftool and by exiv2 (through which digiKam
// reads sidecars).
#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

#include "geo/xmp_sidecar.h"
#include "geo_tools.h"

namespace gpscard::testing {
namespace {

// The suffix is added to the full name and does not replace .jpg, so pictures that differ only in
// their extension get separate sidecars.
TEST(XmpSidecarTest, NamedAfterThePictureAsPhotoManagersLookForIt) {
    EXPECT_EQ(SidecarName("IMG_1.jpg"), "IMG_1.jpg.xmp");
}

TEST(XmpSidecarTest, CarriesThePositionAndTimesReadersAgreeOn) {
    struct Case {
        const char* name;
        TocEntry entry;
        // False stands for a picture that already has its own time; the sidecar must then carry no
        // DateTimeOriginal.
        bool withDateTimeOriginal;
        const char* latitudeText;  // nullptr: no sidecar at all
        double lat, lon, alt;
        const char* gpsDateTime;
        const char* dateTimeOriginal;  // "" for none
    };
    // Latitude is written as degrees, a comma, minutes with six decimals and the hemisphere
    // letter. 33.8688 degrees would be 52.128 minutes, but the stored float is slightly larger and
    // gives 52.128067.
    const Case cases[] = {
        {"south east, next day in Berlin",
         Entry(-33.8688f, 151.2093f, -12.5f, {31, 12, 23}, 23, 30, 7), true, "33,52.128067S",
         -33.8688f, 151.2093f, -12.5, "2023:12:31 23:30:07Z", "2024:01:01 00:30:07+01:00"},
        {"north west, picture has its own time",
         Entry(40.7128f, -74.006f, 10.0f, {1, 7, 24}, 12, 0, 0), false, "40,42.767945N", 40.7128f,
         -74.006f, 10, "2024:07:01 12:00:00Z", ""},
        {"no fix", Entry(0, 0, 10.0f, {1, 7, 24}, 12, 0, 0), true, nullptr, 0, 0, 0, "", ""},
    };
    if (const QString missing = MissingTool({"exiftool", "exiv2"}); !missing.isEmpty())
        GTEST_SKIP() << missing.toStdString() << " is not installed (./test.sh installs it)";
    QTemporaryDir dir;
    for (const Case& c : cases) {
        const QByteArray xmp =
            XmpSidecar(c.entry, QTimeZone("Europe/Berlin"), c.withDateTimeOriginal);
        // Without a fix the result is empty, so there is nothing to write or read back.
        if (!c.latitudeText) {
            EXPECT_TRUE(xmp.isEmpty()) << c.name;
            continue;
        }
        // Searched with both quotation marks, so the whole attribute value must match and not just
        // its beginning.
        EXPECT_TRUE(xmp.contains(QByteArray("exif:GPSLatitude=\"") + c.latitudeText + '"'))
            << c.name;
        const QString path = dir.filePath("picture.jpg.xmp");
        ASSERT_TRUE(WriteFile(path, xmp));

        const ToolRun exiftool =
            RunTool("exiftool",
                    {"-n", "-json", "-XMP:GPSLatitude", "-XMP:GPSLongitude",
                     "-Composite:GPSAltitude", "-XMP:GPSDateTime", "-XMP:DateTimeOriginal", path});
        // If exiftool gave no usable output, this object would be empty and the coordinates would
        // read as 0, which fails the comparisons below.
        const QJsonObject tags = QJsonDocument::fromJson(exiftool.out).array().at(0).toObject();
        EXPECT_NEAR(tags["GPSLatitude"].toDouble(), c.lat, 1e-6) << c.name;
        EXPECT_NEAR(tags["GPSLongitude"].toDouble(), c.lon, 1e-6) << c.name;
        // The sign comes from the altitude reference, which the composite tag takes into account.
        EXPECT_NEAR(tags["GPSAltitude"].toDouble(), c.alt, 1e-9) << c.name;
        EXPECT_EQ(tags["GPSDateTime"].toString().toStdString(), c.gpsDateTime) << c.name;
        // A tag that is not there reads as an empty string, which is what the case without
        // DateTimeOriginal expects.
        EXPECT_EQ(tags["DateTimeOriginal"].toString().toStdString(), c.dateTimeOriginal) << c.name;

        const ToolRun exiv2 = RunTool("exiv2", {"-pa", path});
        EXPECT_EQ(exiv2.exitCode, 0) << c.name << exiv2.err.toStdString();
        // exiv2 prints key, type, length and value. The length is that of the text, so
        // "33,52.128067S" must be preceded by 13.
        EXPECT_TRUE(QString::fromUtf8(exiv2.out).simplified().contains(
            QStringLiteral("Xmp.exif.GPSLatitude XmpText %1 %2")
                .arg(qstrlen(c.latitudeText))
                .arg(c.latitudeText)))
            << c.name << exiv2.out.toStdString();
    }
}

}  // namespace
}  // namespace gpscard::testing
