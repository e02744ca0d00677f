// The map's track is the documents' track: on a card whose clock goes
// backwards, data.js splits its track where track.gpx (and gpx) split
// theirs, with the same points in the same lines.
#include <gtest/gtest.h>

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QXmlStreamReader>

#include "cli/cli_runner.h"
#include "cli/crafted_track_card.h"

namespace gpscard::testing {
namespace {

// A file that can't be opened gives empty bytes, the same as an empty file; DataJsLines then fails
// its prefix check instead of comparing nothing.
QByteArray ReadAll(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// A point as both documents give it: latitude, longitude, time. GPX
// writes the meridian of 180 degrees east as -180, the map as 180: both are
// taken as -180.
double Meridian(double lon) { return lon == 180.0 ? -180.0 : lon; }
struct Point {
    double lat = 0, lon = 0;
    QString time;
    bool operator==(const Point&) const = default;
};
using Lines = std::vector<std::vector<Point>>;

// One bracketed line of text for a line of the track, its points as lat,lon,time. The test
// compares these strings and not the points, so a mismatch prints both tracks in readable form.
// Both documents go through the same number format here.
std::string Text(const Lines& lines) {
    std::string out;
    for (const auto& line : lines) {
        out += "[";
        for (const Point& p : line)
            out += QStringLiteral(" %1,%2,%3").arg(p.lat).arg(p.lon).arg(p.time).toStdString();
        out += " ]\n";
    }
    return out;
}

// data.js is a script that assigns one JSON object to a variable, so the assignment is cut away
// before the rest can be parsed as JSON.
Lines DataJsLines(const QByteArray& script) {
    const QByteArray prefix = "var GPSCARD_MAP = ";
    EXPECT_TRUE(script.startsWith(prefix) && script.endsWith(";\n")) << script.left(40).data();
    // The prefix is 18 bytes and the closing ";\n" is 2, so the JSON is the script less 20 bytes.
    const QByteArray json = script.mid(prefix.size(), script.size() - prefix.size() - 2);
    QJsonParseError error;
    const QJsonObject map = QJsonDocument::fromJson(json, &error).object();
    EXPECT_EQ(error.error, QJsonParseError::NoError) << error.errorString().toStdString();
    Lines lines;
    for (const QJsonValue& line : map["track"].toArray()) {
        lines.emplace_back();
        for (const QJsonValue& point : line.toArray()) {
            const QJsonArray p = point.toArray();
            // A point is an array here: latitude at 0, longitude at 1, time at 3. Index 2 has no
            // part in the comparison.
            lines.back().push_back({p[0].toDouble(), Meridian(p[1].toDouble()), p[3].toString()});
        }
    }
    return lines;
}

// Reads the GPX in one pass: a trkseg opens a new line, a trkpt adds a point to the last line, and
// a time inside that point fills in the point's time.
Lines GpxLines(const QByteArray& gpx) {
    Lines lines;
    QXmlStreamReader xml(gpx);
    // GPX also allows a time outside a track point, such as in its metadata; without this flag
    // that one would be written into the last point read.
    bool inPoint = false;
    while (!xml.atEnd()) {
        xml.readNext();
        // Must come before the filter on the next line, which skips end tags and would leave the
        // flag set.
        if (xml.isEndElement() && xml.name() == u"trkpt") inPoint = false;
        if (!xml.isStartElement()) continue;
        if (xml.name() == u"trkseg") {
            lines.emplace_back();
        } else if (xml.name() == u"trkpt") {
            inPoint = true;
            lines.back().push_back(
                {xml.attributes().value(QStringLiteral("lat")).toDouble(),
                 Meridian(xml.attributes().value(QStringLiteral("lon")).toDouble()),
                 {}});
        } else if (xml.name() == u"time" && inPoint) {
            lines.back().back().time = xml.readElementText();
        }
    }
    EXPECT_FALSE(xml.hasError()) << xml.errorString().toStdString();
    return lines;
}

TEST(CliMapTrackTest, DataJsSplitsTheTrackWhereTheGpxDoes) {
    QTemporaryDir dir;
    QFile card(dir.filePath(QStringLiteral("card.img")));
    ASSERT_TRUE(card.open(QIODevice::WriteOnly));
    const QByteArray image = CraftedCard();
    ASSERT_EQ(card.write(image), image.size());
    // Closed before the runs, so that the whole image is on disk when the other process opens it.
    card.close();
    const CliRun map = RunCli({"map", "-C", "m", "--tiles", "none", "card.img"}, dir.path());
    ASSERT_FALSE(map.crashed);
    const CliRun gpx = RunCli({"gpx", "card.img"}, dir.path());
    ASSERT_EQ(gpx.exitCode, 0) << gpx.err.toStdString();

    const Lines data = DataJsLines(ReadAll(dir.filePath(QStringLiteral("m/data.js"))));
    // The card's clock goes back twice: three lines.
    ASSERT_EQ(data.size(), 3u) << Text(data);
    // The count of three above keeps this from passing on two empty tracks.
    EXPECT_EQ(Text(GpxLines(ReadAll(dir.filePath(QStringLiteral("m/track.gpx"))))), Text(data));
    EXPECT_EQ(Text(GpxLines(gpx.out)), Text(data));
}

}  // namespace
}  // namespace gpscard::testing
