// KML, GeoJSON and CSV of the walk, read as map programs and exiftool read
// them.
#include <gtest/gtest.h>

#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QXmlStreamReader>

#include "track_entries.h"

namespace gpscard::testing {
namespace {

// Reads the KML, GeoJSON and CSV documents of the same walk back and compares them with fixed
// values. KML is pulled apart with a stream reader and GeoJSON with Qt's JSON classes, and both
// must give the same track lines. The CSV test has exiftool write the table's values into two
// small pictures, then reads the tags back from them; it is skipped when exiftool is not
// installed. The picture paths here serve as expected values and as the names of the files made
// for exiftool, so they must agree with the file names and the folder in track_entries.h.
const QString kPicture1 = QStringLiteral("Bilder aus/IMG 1&\u00e4_20240621_100500.jpg");
const QString kPicture2 = QStringLiteral("Bilder aus/IMG2_20240621_100200.jpg");
// The track splits where the clock goes back, as the GPX's does.
const QStringList kTrackLines = {QStringLiteral("11.25,48.1,512 11.576124,48.137154,519.5"),
                                 QStringLiteral("18.5,-33.875,-3 180,47.75,100")};

TEST(MapDocumentsTest, KmlHasAPlacemarkPerPictureAndTheTrack) {
    QXmlStreamReader xml(KmlDocument(WalkEntries(), WalkOptions()));
    QStringList names, whens, descriptions, coordinates, data;
    QString rootNamespace;
    // The lists fill in document order, which makes the order of the placemarks part of what is
    // checked.
    while (!xml.atEnd()) {
        if (xml.readNext() != QXmlStreamReader::StartElement) continue;
        const QString name = xml.name().toString();
        if (name == u"kml") {
            rootNamespace = xml.namespaceUri().toString();
            continue;
        }
        // Containers are stepped into by going on to the next token. A new container element in
        // the KML must be added here: otherwise readElementText below meets its child elements and
        // raises an error, which the hasError check reports.
        if (name == u"Document" || name == u"Placemark" || name == u"Point" ||
            name == u"LineString" || name == u"MultiGeometry" || name == u"TimeStamp" ||
            name == u"ExtendedData")
            continue;
        if (name == u"Data") {
            const QString key = xml.attributes().value(QStringLiteral("name")).toString();
            // The key is taken from the attribute before the reader moves on to the child element.
            // Each pair becomes one string, such as "city=Munich".
            if (xml.readNextStartElement() && xml.name() == u"value")
                data << key + u'=' + xml.readElementText();
            continue;
        }
        // simplified() turns line breaks and runs of blanks into single spaces, so coordinates may
        // be spread over several lines and still match. Leaf elements with other names are read
        // past and dropped.
        const QString text = xml.readElementText().simplified();
        if (name == u"name") names << text;
        if (name == u"when") whens << text;
        if (name == u"description") descriptions << text;
        if (name == u"coordinates") coordinates << text;
    }
    ASSERT_FALSE(xml.hasError()) << xml.errorString().toStdString();
    EXPECT_EQ(rootNamespace, u"http://www.opengis.net/kml/2.2");
    // The document's own name comes first, without the zero bytes that pad it to 16 in the
    // options. The reader has already resolved the XML escapes, so "<&>" appears as plain text.
    EXPECT_EQ(names, QStringList({"DEMO<&>", "IMG 1&\u00e4", "IMG2", "Track"}));
    EXPECT_EQ(whens, QStringList({"2024-06-21T10:05:00Z", "2024-06-21T10:02:00Z"}));
    // Munich and Cape Town, two hours ahead of universal time in June, and
    // where they are.
    EXPECT_EQ(data,
              QStringList({"local_time=2024-06-21T12:05:00+02:00", "zone=Europe/Berlin",
                           "city=Munich", "region=Bavaria", "country=Germany", "country_code=DE",
                           "local_time=2024-06-21T12:02:00+02:00", "zone=Africa/Johannesburg",
                           "city=Cape Town", "region=Western Cape", "country=South Africa",
                           "country_code=ZA"}));
    // The description is itself HTML, and the reader gives it back after one level of unescaping.
    // The picture's path is percent-encoded in it, so the ampersand of the file name shows as %26.
    EXPECT_EQ(descriptions,
              QStringList({"<img src=\"Bilder%20aus/IMG%201%26%C3%A4_20240621_100500.jpg\" "
                           "width=\"400\"/>",
                           "<img src=\"Bilder%20aus/IMG2_20240621_100200.jpg\" width=\"400\"/>"}));
    // KML puts longitude before latitude, then the altitude. The two picture points come first,
    // then the two lines of the track, in which 180 degrees stays 180, unlike in the GPX.
    EXPECT_EQ(coordinates,
              QStringList({"11.576124,48.137154,519.5", "18.5,-33.875,-3"}) + kTrackLines);
}

TEST(MapDocumentsTest, GeoJsonHasAPointPerPictureAndTheTrackAsALine) {
    QJsonParseError error;
    const QJsonDocument doc =
        QJsonDocument::fromJson(GeoJsonDocument(WalkEntries(), WalkOptions()), &error);
    ASSERT_EQ(error.error, QJsonParseError::NoError) << error.errorString().toStdString();
    EXPECT_EQ(doc["type"].toString(), "FeatureCollection");
    const QJsonArray features = doc["features"].toArray();
    // Two pictures with a fix and the track. The start entry and the text entry have no picture,
    // so they appear in the track alone, and the entry without a fix appears nowhere.
    ASSERT_EQ(features.size(), 3);
    const auto geometry = [&](int i) { return features[i].toObject()["geometry"].toObject(); };
    const auto properties = [&](int i) { return features[i].toObject()["properties"].toObject(); };
    EXPECT_EQ(geometry(0)["type"].toString(), "Point");
    // The comparison is exact. The entry is built from the float 11.576124f, and that float merely
    // widened to double would have further digits and not be equal, so the document must hold the
    // short decimal number.
    EXPECT_EQ(geometry(0)["coordinates"].toArray(), QJsonArray({11.576124, 48.137154, 519.5}));
    EXPECT_EQ(properties(0)["name"].toString(), QStringLiteral("IMG 1&\u00e4"));
    EXPECT_EQ(properties(0)["time"].toString(), "2024-06-21T10:05:00Z");
    EXPECT_EQ(properties(0)["local_time"].toString(), "2024-06-21T12:05:00+02:00");
    EXPECT_EQ(properties(0)["zone"].toString(), "Europe/Berlin");
    // Here the path stands as plain text with its space, ampersand and umlaut, not percent-encoded
    // as in the KML description.
    EXPECT_EQ(properties(0)["picture"].toString(), kPicture1);
    EXPECT_EQ(geometry(1)["coordinates"].toArray(), QJsonArray({18.5, -33.875, -3}));
    EXPECT_EQ(properties(1)["picture"].toString(), kPicture2);
    EXPECT_EQ(properties(0)["city"].toString(), "Munich");
    EXPECT_EQ(properties(0)["region"].toString(), "Bavaria");
    EXPECT_EQ(properties(0)["country"].toString(), "Germany");
    EXPECT_EQ(properties(0)["country_code"].toString(), "DE");
    EXPECT_EQ(properties(1)["country_code"].toString(), "ZA");
    EXPECT_EQ(geometry(2)["type"].toString(), "MultiLineString");
    QStringList lines;
    for (const QJsonValue& line : geometry(2)["coordinates"].toArray()) {
        QStringList points;
        for (const QJsonValue& point : line.toArray()) {
            QStringList p;
            // Nine significant digits are enough for 48.137154, which has eight, and this format
            // drops trailing zeros. The numbers thus come out as in kTrackLines, which serves both
            // formats.
            for (const QJsonValue& v : point.toArray()) p << QString::number(v.toDouble(), 'g', 9);
            points << p.join(u',');
        }
        lines << points.join(u' ');
    }
    EXPECT_EQ(lines, kTrackLines);
}

TEST(MapDocumentsTest, CsvWritesThePositionsWithExiftool) {
    if (const QString missing = MissingTool({"exiftool"}); !missing.isEmpty())
        GTEST_SKIP() << "exiftool is not installed (./test.sh installs it)";
    QTemporaryDir dir;
    ASSERT_TRUE(QDir(dir.path()).mkpath("Bilder aus"));
    const QByteArray jpeg = MakeJpeg(16, 16);
    for (const QString& picture : {kPicture1, kPicture2})
        ASSERT_TRUE(WriteFile(dir.filePath(picture), jpeg));
    ASSERT_TRUE(WriteFile(dir.filePath("walk.csv"), CsvDocument(WalkEntries(), WalkOptions())));

    // exiftool matches the rows of the CSV to pictures by their path as given on the command line.
    // Running inside the folder makes that path "Bilder aus/...", the relative form the document
    // uses; the reads below rely on the same current folder.
    QDir::setCurrent(dir.path());
    const ToolRun write =
        RunTool("exiftool", {"-overwrite_original", "-csv=walk.csv", "Bilder aus"});
    // The exit code alone would not tell how many rows found their picture, so the count in the
    // summary is checked as well.
    ASSERT_EQ(write.exitCode, 0) << write.err.toStdString();
    EXPECT_TRUE((write.out + write.err).contains("2 image files updated"))
        << "out: " << write.out.toStdString() << "err: " << write.err.toStdString();
    struct Expected {
        QString file;
        double lat, lon, alt;
        const char *stamp, *city, *countryCode;
    } expected[] = {{kPicture1, 48.137154, 11.576124, 519.5, "2024:06:21 10:05:00", "Munich", "DE"},
                    {kPicture2, -33.875, 18.5, -3, "2024:06:21 10:02:00", "Cape Town", "ZA"}};
    for (const Expected& e : expected) {
        // EXIF keeps the hemisphere and the side of sea level in separate reference tags. The
        // Composite tags join them with the value, and -n prints plain numbers, so south reads as
        // -33.875 and below sea level as -3.
        const ToolRun read =
            RunTool("exiftool", {"-n", "-json", "-Composite:GPSLatitude", "-Composite:GPSLongitude",
                                 "-Composite:GPSAltitude", "-GPSDateStamp", "-GPSTimeStamp",
                                 "-XMP-photoshop:City", "-XMP-iptcCore:CountryCode", e.file});
        const QJsonObject tags = QJsonDocument::fromJson(read.out).array().at(0).toObject();
        // 1e-9 degrees is about a tenth of a millimetre on the ground, so rounding in the stored
        // fractions passes but a lost decimal place does not.
        EXPECT_NEAR(tags["GPSLatitude"].toDouble(), e.lat, 1e-9) << e.file.toStdString();
        EXPECT_NEAR(tags["GPSLongitude"].toDouble(), e.lon, 1e-9) << e.file.toStdString();
        EXPECT_NEAR(tags["GPSAltitude"].toDouble(), e.alt, 1e-9) << e.file.toStdString();
        // The GPS stamps are in universal time: 10:05 for the first picture, though its local time
        // is 12:05.
        EXPECT_EQ((tags["GPSDateStamp"].toString() + u' ' + tags["GPSTimeStamp"].toString())
                      .toStdString(),
                  e.stamp);
        // The location columns go into the fields photo managers read.
        EXPECT_EQ(tags["City"].toString(), QString::fromUtf8(e.city)) << e.file.toStdString();
        EXPECT_EQ(tags["CountryCode"].toString(), QString::fromUtf8(e.countryCode));
    }
    // Leaves the temporary folder before its object goes out of scope and deletes it, so the
    // process is not left in a folder that is gone.
    QDir::setCurrent(QDir::tempPath());
}

}  // namespace
}  // namespace gpscard::testing
