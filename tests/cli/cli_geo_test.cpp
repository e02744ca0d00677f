// gpscard-cli's geotagged pictures, sidecars, GPX 1.1 and map exports over
// the demo card, read back with exiftool and gpsbabel.
#include <gtest/gtest.h>

#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QTimeZone>
#include <QUrl>
#include <cmath>
#include <cstdio>
#include <map>

#include "cli/cli_runner.h"
#include "geo/geo_tools.h"

namespace gpscard::testing {
namespace {

// What one picture should come out as. Both coordinates hold single-precision values widened to
// double, so comparisons against them need a tolerance or a cast back to float.
struct CardPicture {
    double lat, lon;
    QDateTime utc;
};

// "+05:30" for the offset of `local`.
std::string OffsetOf(const QDateTime& local) {
    // offsetFromUtc() counts seconds: 19800 becomes 330 minutes, printed as +05:30.
    const int minutes = local.offsetFromUtc() / 60;
    char text[16];
    // The sign is taken from the total and both parts are printed without one, so -90 minutes
    // gives -01:30. Taking it from the hours would lose it for offsets between -1 and 0 hours.
    // Zero prints as +00:00.
    std::snprintf(text, sizeof text, "%c%02d:%02d", minutes < 0 ? '-' : '+', std::abs(minutes) / 60,
                  std::abs(minutes) % 60);
    return text;
}

class CliGeoTest : public ::testing::Test {
protected:
    // Builds the expected values from the program's own JSON list, one object per line. A skip or
    // a failed assertion here keeps the test body from running, so the tests can rely on a filled
    // map.
    void SetUp() override {
        if (const QString missing = MissingTool({"exiftool", "gpsbabel"}); !missing.isEmpty())
            GTEST_SKIP() << missing.toStdString() << " is not installed (./test.sh installs it)";
        const CliRun list = RunCli({"list", "--json", card});
        ASSERT_EQ(list.exitCode, 0) << list.err.toStdString();
        for (const QByteArray& line : list.out.trimmed().split('\n')) {
            const QJsonObject e = QJsonDocument::fromJson(line).object();
            // Entries of other folders stay out of the map, which is why some counts further down
            // are the number of pictures plus one or two.
            if (e["folder"].toString() != u"BILDER") continue;
            // Rebuilds the name extract gives by default: the time loses its colons, so 00:00:05
            // ends up as 000005. The name is the map's key, so two pictures sharing name and
            // second would fall together here and the counts would no longer match.
            const QString name = QStringLiteral("%1_%2_%3.jpg")
                                     .arg(e["file"].toString(), e["date"].toString(),
                                          e["time"].toString().remove(u':'));
            // The JSON's text gives back the stored float.
            pictures[name] = {
                static_cast<float>(e["latitude"].toDouble()),
                static_cast<float>(e["longitude"].toDouble()),
                QDateTime::fromString(e["date"].toString() + u'T' + e["time"].toString() + u'Z',
                                      Qt::ISODate)};
        }
        // Guards against loops that pass because they have nothing to check, and makes
        // pictures.begin() valid in the tests that use it unasked.
        ASSERT_GT(pictures.size(), 10u);
    }
    // exiftool's tags of every file in `folder` matching `pattern`, by file name.
    std::map<QString, QJsonObject> Tags(const QString& folder, const QStringList& tags) {
        std::map<QString, QJsonObject> out;
        // With -n the coordinates come as signed decimal numbers instead of degree text. The JSON
        // keys carry no group name, so Composite:GPSLatitude of a picture and XMP:GPSLatitude of a
        // sidecar are both read back as GPSLatitude.
        const ToolRun run =
            RunTool("exiftool", QStringList{"-n", "-json"} + tags + QStringList{folder});
        // Output that is no JSON gives an empty array and so an empty map; a caller's at() then
        // throws, which fails its test.
        for (const QJsonValue& v : QJsonDocument::fromJson(run.out).array())
            out[QFileInfo(v["SourceFile"].toString()).fileName()] = v.toObject();
        return out;
    }
    // The pictures as extract writes them without any tagging, in the order of the map, so that an
    // index counted along a walk over the map finds the matching bytes. It uses EXPECT because
    // ASSERT needs a function returning void.
    QByteArrayList PlainPictures() {
        const CliRun plain = RunCli({"extract", "-C", "plain", card}, dir.path());
        EXPECT_EQ(plain.exitCode, 0) << plain.err.toStdString();
        QByteArrayList bytes;
        for (const auto& [name, p] : pictures) bytes << ReadFile(dir.filePath("plain/" + name));
        return bytes;
    }

    // Most runs use the temporary folder as working directory, so this path has to be absolute to
    // be found from there.
    const QString card = QStringLiteral(GPSCARD_DEMO_CARD_IMAGE);
    // gtest makes a new fixture object for each test, so folder names such as pics can be used by
    // several tests without meeting each other's files.
    QTemporaryDir dir;
    std::map<QString, CardPicture> pictures;
};

TEST_F(CliGeoTest, ExtractWritesPositionsAndLocalTimesIntoPicturesOrSidecars) {
    const struct {
        const char* name;
        QStringList options;
        QTimeZone zone;  // the local time's zone
        // Whether the picture itself carries the tags, and whether an .xmp file stands beside it.
        // An untagged picture must equal the plain one byte for byte.
        bool tagged, sidecar;
    } cases[] = {
        {"geotag UTC", {"--geotag", "--tz", "UTC"}, QTimeZone::utc(), true, false},
        {"geotag offset", {"--geotag", "--tz", "+05:30"}, QTimeZone(19800), true, false},
        {"sidecar only",
         {"--sidecar", "--tz", "Europe/Berlin"},
         QTimeZone("Europe/Berlin"),
         false,
         true},
        // The demo card's track lies in Germany.
        {"both, own zone", {"--geotag", "--sidecar"}, QTimeZone("Europe/Berlin"), true, true},
        {"system zone", {"--geotag", "--tz", "system"}, QTimeZone::systemTimeZone(), true, false},
    };
    const QByteArrayList plain = PlainPictures();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets a folder of its own, such as geotag_UTC, so no run meets files of an
        // earlier one, which it would refuse to replace without --force.
        const QString out = QString::fromLatin1(c.name).replace(u' ', u'_');
        const CliRun run =
            RunCli(QStringList{"extract", "-C", out} + c.options + QStringList{card}, dir.path());
        ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
        // One line of output for each file written: a picture with a sidecar takes two.
        EXPECT_EQ(run.out.count('\n'), qsizetype(pictures.size() * (c.sidecar ? 2 : 1)));
        const auto tags =
            Tags(dir.filePath(out), {"-Composite:GPSLatitude", "-Composite:GPSLongitude",
                                     "-XMP:GPSLatitude", "-XMP:GPSLongitude", "-DateTimeOriginal",
                                     "-OffsetTimeOriginal", "-XMP:DateTimeOriginal"});
        // Runs in step with the map to index the plain pictures, so the loop body must reach its
        // increment for every picture.
        qsizetype i = 0;
        for (const auto& [name, p] : pictures) {
            SCOPED_TRACE(name.toStdString());
            // The offset is worked out for each picture's own date: Europe/Berlin gives +01:00 in
            // winter and +02:00 in summer. With +05:30, 12:00 UTC is expected as 17:30.
            const QDateTime local = p.utc.toTimeZone(c.zone);
            const QByteArray bytes = ReadFile(dir.filePath(out + u'/' + name));
            if (!c.tagged) {
                EXPECT_EQ(bytes, plain[i]);
            } else {
                const QJsonObject t = tags.at(name);
                EXPECT_NEAR(t["GPSLatitude"].toDouble(), p.lat, 1e-7);
                EXPECT_NEAR(t["GPSLongitude"].toDouble(), p.lon, 1e-7);
                EXPECT_EQ(t["DateTimeOriginal"].toString().toStdString(),
                          local.toString("yyyy:MM:dd HH:mm:ss").toStdString());
                EXPECT_EQ(t["OffsetTimeOriginal"].toString().toStdString(), OffsetOf(local));
            }
            // exiftool lists the .xmp files of the folder too, under the picture's full name plus
            // .xmp. Comparing the flag both ways also catches a sidecar nobody asked for.
            const bool hasSidecar = tags.count(name + ".xmp") == 1;
            EXPECT_EQ(hasSidecar, c.sidecar);
            if (hasSidecar) {
                const QJsonObject x = tags.at(name + ".xmp");
                EXPECT_NEAR(x["GPSLatitude"].toDouble(), p.lat, 1e-6);
                EXPECT_NEAR(x["GPSLongitude"].toDouble(), p.lon, 1e-6);
                // Only the beginning is compared, as the XMP date may go on after the seconds, for
                // example with an offset.
                EXPECT_TRUE(x["DateTimeOriginal"].toString().startsWith(
                    local.toString("yyyy:MM:dd HH:mm:ss")));
            }
            ++i;
        }
    }
}

// A sidecar that exists is a picture's file like any other: kept, and told
// as not written, unless --force replaces it.
TEST_F(CliGeoTest, ExistingSidecarIsKeptUnlessForced) {
    // Written relative to the working directory, in the form extract prints, so the same string
    // serves for the file and for matching the output.
    const QString sidecar = QStringLiteral("out/") + pictures.begin()->first + ".xmp";
    ASSERT_TRUE(QDir(dir.path()).mkpath("out"));
    // A sidecar of a photo manager, with a rating of its own.
    const QByteArray old =
        "<x:xmpmeta xmlns:x=\"adobe:ns:meta/\"><rdf:RDF "
        "xmlns:rdf=\"http://www.w3.org/1999/02/22-rdf-syntax-ns#\"><rdf:Description "
        "rdf:about=\"\" xmlns:xmp=\"http://ns.adobe.com/xap/1.0/\" xmp:Rating=\"2\"/>"
        "</rdf:RDF></x:xmpmeta>\n";
    QFile planted(dir.filePath(sidecar));
    ASSERT_TRUE(planted.open(QIODevice::WriteOnly) && planted.write(old) == old.size());
    // Closing flushes the buffered bytes to disk before the program looks at the file.
    planted.close();
    const struct {
        const char* name;
        QStringList options;
        int exitCode;
        QByteArray err;
    } cases[] = {
        {"kept",
         {},
         3,
         ": not_written: " + sidecar.toUtf8() +
             " exists (--force puts the GPS and date properties in)\n"},
        {"forced", {"--force"}, 0, ""},
    };
    // The order of the cases matters. The first run finds nothing but the planted sidecar in the
    // folder, hence a single complaint. The second finds the pictures of the first as well, and
    // needs the sidecar still untouched to show what --force does to it.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const CliRun run =
            RunCli(QStringList{"extract", "-C", "out", "--geotag", "--sidecar", "--tz", "UTC"} +
                       c.options + QStringList{card},
                   dir.path());
        EXPECT_EQ(run.exitCode, c.exitCode) << run.err.toStdString();
        const bool kept = c.exitCode != 0;
        if (kept) {
            EXPECT_EQ(run.err.count('\n'), 1) << run.err.toStdString();
            // The middle of the line, which names the card and the entry, is left open; the start
            // and the end are fixed.
            EXPECT_TRUE(run.err.startsWith("gpscard-cli: ") && run.err.endsWith(c.err))
                << run.err.toStdString();
        } else {
            EXPECT_TRUE(run.err.isEmpty()) << run.err.toStdString();
        }
        // Every picture is written either way; the sidecar named only when written.
        EXPECT_EQ(run.out.count(".jpg\n"), qsizetype(pictures.size()));
        EXPECT_EQ(run.out.contains(sidecar.toUtf8() + '\n'), !kept);
        const QByteArray now = ReadFile(dir.filePath(sidecar));
        if (kept) {
            EXPECT_EQ(now, old);
        } else {
            const QJsonObject x = Tags(dir.filePath("out"), {"-XMP:GPSLatitude", "-XMP:Rating"})
                                      .at(pictures.begin()->first + ".xmp");
            EXPECT_NEAR(x["GPSLatitude"].toDouble(), pictures.begin()->second.lat, 1e-6);
            // The rating comes from the planted file, so its survival shows that --force merged
            // the new properties in and did not write a fresh sidecar.
            EXPECT_EQ(x["Rating"].toInt(), 2);
        }
    }
}

TEST_F(CliGeoTest, GpxLinksEveryWaypointToItsExtractedPicture) {
    ASSERT_EQ(RunCli({"extract", "-C", "pics", card}, dir.path()).exitCode, 0);
    // The --links-to folder is the one given to extract's -C, so the links can be followed from
    // the folder the GPX lies in.
    const CliRun gpx = RunCli({"gpx", "--links-to", "pics", "-o", "card.gpx", card}, dir.path());
    ASSERT_EQ(gpx.exitCode, 0) << gpx.err.toStdString();
    EXPECT_TRUE(gpx.out.isEmpty());
    const QString path = dir.filePath("card.gpx");

    const ToolRun w = RunTool("gpsbabel", {"-i", "gpx", "-f", path, "-o", "unicsv", "-F", "-"});
    const auto waypoints = UnicsvRows(w.out);
    ASSERT_EQ(waypoints.size(), pictures.size()) << w.err.toStdString();
    for (const auto& row : waypoints) {
        // Links are URLs and may hold percent escapes, which have to be undone before comparing
        // with file names.
        const QString file = QUrl::fromPercentEncoding(row.at("URL"));
        SCOPED_TRACE(file.toStdString());
        ASSERT_TRUE(file.startsWith("pics/"));
        // Drops the five characters of "pics/", whose presence was asserted just before.
        const auto p = pictures.find(file.mid(5));
        ASSERT_NE(p, pictures.end());
        EXPECT_TRUE(QFileInfo::exists(dir.filePath(file)));
        // gpsbabel prints six decimals: enough to give back a latitude's
        // single-precision value, not always a longitude's near 11 degrees.
        EXPECT_EQ(row.at("Latitude").toFloat(), float(p->second.lat));
        EXPECT_NEAR(row.at("Longitude").toDouble(), p->second.lon, 1e-6);
        EXPECT_EQ(QString::fromUtf8(row.at("Date") + ' ' + row.at("Time")),
                  p->second.utc.toString("yyyy/MM/dd HH:mm:ss"));
    }
    // With -t gpsbabel converts the track's points instead of the waypoints.
    const ToolRun t =
        RunTool("gpsbabel", {"-t", "-i", "gpx", "-f", path, "-o", "unicsv", "-F", "-"});
    // Every entry of the demo card has a position: the pictures and two others.
    EXPECT_EQ(UnicsvRows(t.out).size(), pictures.size() + 2);
}

TEST_F(CliGeoTest, ExportsForMapsAndForExiftool) {
    const struct {
        const char* format;
        QByteArray mustHave;
        // For CSV this is the header line plus one row per picture. The closing quote in the
        // GeoJSON text keeps "FeatureCollection" from being counted.
        qsizetype count;  // occurrences of mustHave
    } cases[] = {
        {"kml", "<Placemark>", qsizetype(pictures.size() + 1)},
        {"geojson", "\"type\":\"Feature\"", qsizetype(pictures.size() + 1)},
        {"csv", "\n", qsizetype(pictures.size() + 1)},
    };
    for (const auto& c : cases) {
        const CliRun run = RunCli({"export", "--as", c.format, "--links-to", "pics", card});
        ASSERT_EQ(run.exitCode, 0) << c.format << run.err.toStdString();
        EXPECT_EQ(run.out.count(c.mustHave), c.count) << c.format;
    }
    // The CSV writes the positions into plain pictures as --geotag does.
    ASSERT_EQ(RunCli({"extract", "-C", "pics", card}, dir.path()).exitCode, 0);
    ASSERT_EQ(
        RunCli({"export", "--as", "csv", "--links-to", "pics", "-o", "p.csv", card}, dir.path())
            .exitCode,
        0);
    // Started directly to set the working directory: exiftool matches the CSV's rows by file path,
    // so pics/NAME must read the same in both.
    QProcess exiftool;
    exiftool.setWorkingDirectory(dir.path());
    // -overwrite_original keeps exiftool from leaving a backup copy beside each picture.
    exiftool.start("exiftool", {"-overwrite_original", "-csv=p.csv", "pics"});
    ASSERT_TRUE(exiftool.waitForFinished(120000));
    EXPECT_EQ(exiftool.exitCode(), 0) << exiftool.readAllStandardError().toStdString();
    const auto tags =
        Tags(dir.filePath("pics"), {"-Composite:GPSLatitude", "-Composite:GPSLongitude"});
    ASSERT_EQ(tags.size(), pictures.size());
    for (const auto& [name, p] : pictures) {
        // The positions have gone through the CSV's decimal text, and the tolerance is wider than
        // the 1e-7 asked of --geotag: 3e-6 degrees of latitude is about 0.3 m.
        EXPECT_NEAR(tags.at(name)["GPSLatitude"].toDouble(), p.lat, 3e-6) << name.toStdString();
        EXPECT_NEAR(tags.at(name)["GPSLongitude"].toDouble(), p.lon, 3e-6) << name.toStdString();
    }
}

}  // namespace
}  // namespace gpscard::testing
