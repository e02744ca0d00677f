// The map documents read by other programs: GDAL reads the KML, the KMZ
// (and gpsbabel its doc.kml), the GeoJSON and the CSV with the lines and
// points gpsbabel reads from the GPX, every point where the GPX has it (so
// in its own hemisphere) and no height made up; python3-geojson finds the
// GeoJSON valid.
#include <gtest/gtest.h>

#include <QDir>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QXmlStreamReader>
#include <cmath>
#include <optional>

#include "cli/cli_runner.h"
#include "crafted_track_card.h"
#include "geo/geo_tools.h"

namespace gpscard::testing {
namespace {

struct Point {
    double lon = 0, lat = 0;
    std::optional<double> height;
};
using Line = std::vector<Point>;

struct Shape {
    std::vector<Point> points;  // the pictures' points
    std::vector<Line> lines;    // the track
};

// The waypoints and the track segments of a GPX as gpsbabel reads them
// (written out again by gpsbabel as GPX, which says where each segment
// starts).
Shape GpsbabelShape(const QString& path, const QString& format = QStringLiteral("gpx")) {
    const ToolRun run =
        RunTool("gpsbabel", {"-w", "-t", "-i", format, "-f", path, "-o", "gpx", "-F", "-"});
    EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
    Shape shape;
    QXmlStreamReader xml(run.out);
    Point* last = nullptr;
    while (!xml.atEnd()) {
        if (xml.readNext() != QXmlStreamReader::StartElement) continue;
        const auto a = xml.attributes();
        const Point p{a.value("lon").toDouble(), a.value("lat").toDouble(), {}};
        if (xml.name() == u"wpt") last = &shape.points.emplace_back(p);
        if (xml.name() == u"trkseg") shape.lines.emplace_back();
        if (xml.name() == u"trkpt") last = &shape.lines.back().emplace_back(p);
        if (xml.name() == u"ele" && last) last->height = xml.readElementText().toDouble();
    }
    EXPECT_FALSE(xml.hasError()) << xml.errorString().toStdString();
    return shape;
}

// "x y[ z]" pairs of a WKT geometry's list.
Line WktPoints(const QString& list, bool withHeight) {
    Line line;
    for (const QString& text : list.split(u',')) {
        const QStringList v = text.trimmed().split(u' ');
        Point p{v.value(0).toDouble(), v.value(1).toDouble(), {}};
        if (withHeight) p.height = v.value(2).toDouble();
        line.push_back(p);
    }
    return line;
}

// The geometries ogrinfo reads from `path`: points and multi line strings.
Shape GdalShape(const QString& path, const QStringList& openOptions = {}) {
    const ToolRun run =
        RunTool("ogrinfo", QStringList{"-ro", "-al", "-q"} + openOptions + QStringList{path});
    EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
    Shape shape;
    static const QRegularExpression geometry(
        QStringLiteral("^\\s+(POINT|MULTILINESTRING)( Z)? \\((.*)\\)$"),
        QRegularExpression::MultilineOption);
    for (const auto& m : geometry.globalMatch(QString::fromUtf8(run.out))) {
        const bool z = !m.captured(2).isEmpty();
        if (m.captured(1) == u"POINT") {
            shape.points.push_back(WktPoints(m.captured(3), z).at(0));
            continue;
        }
        static const QRegularExpression part(QStringLiteral("\\(([^()]*)\\)"));
        for (const auto& p : part.globalMatch(m.captured(3)))
            shape.lines.push_back(WktPoints(p.captured(1), z));
    }
    return shape;
}

// -180 and 180 are one meridian.
bool SamePlace(const Point& a, const Point& b) {
    const auto lon = [](double v) { return std::fabs(v) == 180.0 ? 180.0 : v; };
    return std::fabs(lon(a.lon) - lon(b.lon)) < 1e-6 && std::fabs(a.lat - b.lat) < 1e-6;
}

// A height read where the GPX has none, or another than the GPX's, is wrong.
void ExpectSamePoints(const Line& got, const Line& expected, const std::string& what) {
    ASSERT_EQ(got.size(), expected.size()) << what;
    for (size_t i = 0; i < got.size(); ++i) {
        EXPECT_TRUE(SamePlace(got[i], expected[i]))
            << what << " point " << i << ": " << got[i].lon << ' ' << got[i].lat << " for "
            << expected[i].lon << ' ' << expected[i].lat;
        if (got[i].height) {
            EXPECT_TRUE(expected[i].height &&
                        std::fabs(*got[i].height - *expected[i].height) < 1e-3)
                << what << " point " << i << " has a height of " << *got[i].height;
        }
    }
}

TEST(TrackDocumentsReadersTest, GdalReadsTheGpxsLinesAndPointsAndGeojsonFindsItValid) {
    if (const QString missing = MissingTool({"gpsbabel", "ogrinfo", "unzip"}); !missing.isEmpty())
        GTEST_SKIP() << missing.toStdString() << " is not installed (./test.sh installs it)";
    // Debian's python3-geojson is there for Debian's own Python, which
    // another one earlier on the PATH would not see.
    QString python = QStandardPaths::findExecutable("python3", {"/usr/bin"});
    if (python.isEmpty()) python = QStandardPaths::findExecutable("python3");
    if (python.isEmpty() || RunTool(python, {"-c", "import geojson"}).exitCode != 0)
        GTEST_SKIP() << "python3-geojson is not installed (./test.sh installs it)";
    QTemporaryDir dir;
    const QString crafted = dir.filePath("crafted.img");
    ASSERT_TRUE(WriteFile(crafted, CraftedCard()));
    for (const QString& card : {QStringLiteral(GPSCARD_DEMO_CARD_IMAGE), crafted}) {
        const std::string name = QFileInfo(card).baseName().toStdString();
        const auto write = [&](const QStringList& command, const QString& file) {
            const QString path = dir.filePath(QFileInfo(card).baseName() + file);
            const CliRun run = RunCli(command + QStringList{"-o", path, card});
            EXPECT_EQ(run.exitCode, 0) << name << file.toStdString() << run.err.toStdString();
            return path;
        };
        const Shape gpx = GpsbabelShape(write({"gpx"}, ".gpx"));
        Shape expected{gpx.points, {}};
        // A map's line has two points or more.
        for (const Line& line : gpx.lines)
            if (line.size() >= 2) expected.lines.push_back(line);
        ASSERT_FALSE(expected.points.empty()) << name;
        ASSERT_FALSE(expected.lines.empty()) << name;

        const QString geojson = write({"export", "--as", "geojson"}, ".geojson");
        // The KMZ as GDAL opens it, and its doc.kml unzipped as gpsbabel reads it.
        const QString kmz = write({"export", "--as", "kmz"}, ".kmz");
        const QString unzipped = dir.filePath(QFileInfo(card).baseName() + "-kmz");
        ASSERT_EQ(RunTool("unzip", {"-q", "-d", unzipped, kmz}).exitCode, 0) << name;
        ExpectSamePoints(GpsbabelShape(unzipped + "/doc.kml", "kml").points, expected.points,
                         name + " kmz by gpsbabel");
        const Shape csv =
            GdalShape(write({"export", "--as", "csv"}, ".csv"),
                      {"-oo", "X_POSSIBLE_NAMES=GPSLongitude", "-oo",
                       "Y_POSSIBLE_NAMES=GPSLatitude", "-oo", "Z_POSSIBLE_NAMES=GPSAltitude"});
        const struct {
            const char* what;
            Shape shape;
            bool hasTrack;
        } read[] = {
            {"kml", GdalShape(write({"export", "--as", "kml"}, ".kml")), true},
            {"kmz", GdalShape(kmz), true},
            {"kmz doc.kml", GdalShape(unzipped + "/doc.kml"), true},
            {"geojson", GdalShape(geojson), true},
            {"csv", csv, false},
        };
        for (const auto& r : read) {
            const std::string what = name + ' ' + r.what;
            ExpectSamePoints(r.shape.points, expected.points, what + " pictures");
            ASSERT_EQ(r.shape.lines.size(), r.hasTrack ? expected.lines.size() : 0u) << what;
            for (size_t k = 0; k < r.shape.lines.size(); ++k)
                ExpectSamePoints(r.shape.lines[k], expected.lines[k],
                                 what + " line " + std::to_string(k));
        }
        const ToolRun valid = RunTool(python, {"-c",
                                               "import geojson, sys\n"
                                               "d = geojson.load(open(sys.argv[1]))\n"
                                               "print(d.is_valid, d.errors())",
                                               geojson});
        EXPECT_EQ(valid.out.trimmed().toStdString(), "True []") << name << valid.err.toStdString();
    }
}

}  // namespace
}  // namespace gpscard::testing
