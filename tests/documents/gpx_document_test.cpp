// The GPX 1.1 document: its bytes, its structure as the GPX 1.1 schema
// orders it, and what a real GPX reader finds in it.
#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <QXmlStreamReader>

#include "track_entries.h"

namespace gpscard::testing {
namespace {

// Builds GPX documents from the entries of track_entries.h and checks them in three ways. The
// first test compares the bytes with a stored document. The second feeds the document to
// CheckStructure, which walks the XML, asks Rank for the place of each child element and gathers
// counts and faults in a GpxShape. The third writes the document to a temporary folder and
// compares the waypoints and track points gpsbabel reads from it with fixed values; it is skipped
// when that tool is not installed.
const QString kGpxNamespace = QStringLiteral("http://www.topografix.com/GPX/1/1");

TEST(GpxDocumentTest, MatchesTheGoldenFile) {
    const QByteArray golden = ReadFile(QStringLiteral(GPSCARD_TESTDATA_DIR "/geo_walk.gpx"));
    // GpxDocument returns empty bytes when the writer gives up, so an empty golden file would
    // match a failed run.
    ASSERT_FALSE(golden.isEmpty());
    EXPECT_EQ(GpxDocument(WalkEntries(), WalkOptions()).toStdString(), golden.toStdString());
}

// The order of child elements the schema allows, for the elements we write.
int Rank(const QString& parent, const QString& child) {
    // The position in a list is the rank: below "trk", "name" is 0 and "trkseg" is 8. A parent
    // without a list yields -1 for whatever child it has, so elements such as "link" may hold text
    // but no child elements here.
    static const std::map<QString, QStringList> order = {
        {"gpx", {"metadata", "wpt", "rte", "trk", "extensions"}},
        {"metadata", {"name", "desc", "author", "copyright", "link", "time", "keywords", "bounds"}},
        {"wpt", {"ele", "time", "magvar", "geoidheight", "name", "cmt", "desc", "src", "link"}},
        {"trkpt", {"ele", "time", "magvar", "geoidheight", "name", "cmt", "desc", "src", "link"}},
        {"trk", {"name", "cmt", "desc", "src", "link", "number", "type", "extensions", "trkseg"}},
        {"trkseg", {"trkpt"}},
    };
    const auto it = order.find(parent);
    return it == order.end() ? -1 : int(it->second.indexOf(child));
}

// The counts take in the whole document, wherever the element stands. An empty fault list means
// the structure held; faults are gathered instead of ending the walk, so one run shows them
// together.
struct GpxShape {
    int waypoints = 0, segments = 0, trackPoints = 0, links = 0;
    QStringList faults;
};

GpxShape CheckStructure(const QByteArray& gpx) {
    GpxShape shape;
    QXmlStreamReader xml(gpx);
    // The path from the root down to the current element. A start tag pushes and an end tag pops,
    // and the reader also reports an end for elements closed in place. An end tag without its
    // start is an XML error to the reader, so the pop finds an entry.
    std::vector<std::pair<QString, int>> open;  // element, rank of its last child
    while (!xml.atEnd()) {
        if (!xml.readNext() || !xml.isStartElement()) {
            if (xml.isEndElement()) open.pop_back();
            continue;
        }
        const QString name = xml.name().toString();
        const auto a = xml.attributes();
        if (xml.namespaceUri() != kGpxNamespace) shape.faults << name + ": namespace";
        if (open.empty()) {
            if (name != u"gpx" || a.value("version") != u"1.1" || a.value("creator").isEmpty())
                shape.faults << "root element";
        } else {
            // Equal ranks pass, so siblings may repeat: two "trkseg" in a "trk" give 8 and 8. A
            // "name" after them would give 0 < 8, a fault. The rank is stored even after a fault,
            // so later siblings are measured against the element just before them.
            const int rank = Rank(open.back().first, name);
            if (rank < 0 || rank < open.back().second)
                shape.faults << name + " out of order in " + open.back().first;
            open.back().second = rank;
        }
        if (name == u"wpt" || name == u"trkpt") {
            bool latOk = false, lonOk = false;
            const double lat = a.value("lat").toDouble(&latOk);
            const double lon = a.value("lon").toDouble(&lonOk);
            // Longitude is half open, from -180 up to but not including 180. The walk has an entry
            // at 180 degrees, which therefore has to be written as -180.
            if (!latOk || !lonOk || lat < -90 || lat > 90 || lon < -180 || lon >= 180)
                shape.faults << name + ": lat/lon";
        }
        if (name == u"bounds" && (!a.hasAttribute("minlat") || !a.hasAttribute("maxlon")))
            shape.faults << "bounds";
        if (name == u"link" && a.value("href").isEmpty()) shape.faults << "link without href";
        shape.waypoints += name == u"wpt";
        shape.segments += name == u"trkseg";
        shape.trackPoints += name == u"trkpt";
        shape.links += name == u"link";
        open.push_back({name, 0});
    }
    // A parse error also ends the loop, so without this check a document cut short could pass with
    // the elements read up to there.
    if (xml.hasError()) shape.faults << "not well-formed: " + xml.errorString();
    return shape;
}

TEST(GpxDocumentTest, KeepsTheSchemaOrderAndRequiredAttributes) {
    struct Case {
        const char* name;
        std::vector<TrackEntry> entries;
        QString linksTo;
        int waypoints, segments, trackPoints, links;
    };
    std::vector<TrackEntry> noFix = WalkEntries();
    // A position of 0/0 counts as no fix, as in the walk's NOFIX entry. With no positions left the
    // document must have neither waypoints nor an empty track segment.
    for (TrackEntry& t : noFix) t.entry.North = t.entry.East = 0;
    // Of the five walk entries two have both a picture and a fix and become waypoints. Four have a
    // fix and become track points; the step back from 10:05 to 10:02 splits them into two segments
    // of two. Links belong to the pictures, and an empty linksTo leaves them out while the
    // waypoints stay.
    const Case cases[] = {
        {"walk with links", WalkEntries(), "Bilder aus", 2, 2, 4, 2},
        {"walk without links", WalkEntries(), "", 2, 2, 4, 0},
        {"no fixes", noFix, "Bilder", 0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        TrackDocumentOptions options = WalkOptions();
        options.linksTo = c.linksTo;
        const GpxShape shape = CheckStructure(GpxDocument(c.entries, options));
        EXPECT_EQ(shape.faults.join("; ").toStdString(), "") << c.name;
        EXPECT_EQ(shape.waypoints, c.waypoints) << c.name;
        EXPECT_EQ(shape.segments, c.segments) << c.name;
        EXPECT_EQ(shape.trackPoints, c.trackPoints) << c.name;
        EXPECT_EQ(shape.links, c.links) << c.name;
    }
}

TEST(GpxDocumentTest, ReadsBackWithGpsbabel) {
    if (const QString missing = MissingTool({"gpsbabel"}); !missing.isEmpty())
        GTEST_SKIP() << "gpsbabel is not installed (./test.sh installs it)";
    QTemporaryDir dir;
    const QString path = dir.filePath("walk.gpx");
    ASSERT_TRUE(WriteFile(path, GpxDocument(WalkEntries(), WalkOptions())));

    const ToolRun waypoints =
        RunTool("gpsbabel", {"-i", "gpx", "-f", path, "-o", "unicsv", "-F", "-"});
    ASSERT_EQ(waypoints.exitCode, 0) << waypoints.err.toStdString();
    const auto w = UnicsvRows(waypoints.out);
    ASSERT_EQ(w.size(), 2u) << waypoints.out.toStdString();
    // The name on the card holds the byte E4, which must arrive as the letter U+00E4. In the URL
    // the same letter is percent-encoded as its two UTF-8 bytes, %C3%A4, the space as %20 and the
    // ampersand as %26, while the slash after the folder stays.
    EXPECT_EQ(QString::fromUtf8(w[0].at("Name")), QStringLiteral("IMG 1&\u00e4"));
    EXPECT_EQ(w[0].at("Latitude"), "48.137154");
    EXPECT_EQ(w[0].at("Date") + ' ' + w[0].at("Time"), "2024/06/21 10:05:00");
    EXPECT_EQ(w[0].at("URL"), "Bilder%20aus/IMG%201%26%C3%A4_20240621_100500.jpg");
    EXPECT_EQ(w[1].at("Name"), "IMG2");
    EXPECT_EQ(w[1].at("Longitude"), "18.500000");
    EXPECT_EQ(w[1].at("Date") + ' ' + w[1].at("Time"), "2024/06/21 10:02:00");
    EXPECT_EQ(w[1].at("URL"), "Bilder%20aus/IMG2_20240621_100200.jpg");

    // With -t gpsbabel handles the tracks instead of the waypoints.
    const ToolRun track =
        RunTool("gpsbabel", {"-t", "-i", "gpx", "-f", path, "-o", "unicsv", "-F", "-"});
    ASSERT_EQ(track.exitCode, 0) << track.err.toStdString();
    const auto t = UnicsvRows(track.out);
    // Latitude, longitude and time in the order of the entries, not sorted by time. The last entry
    // has month 13, so its point is kept but carries no time, and its longitude of 180 comes back
    // as -180, the same meridian.
    const char* expected[][3] = {{"48.100000", "11.250000", "10:00:00"},
                                 {"48.137154", "11.576124", "10:05:00"},
                                 {"-33.875000", "18.500000", "10:02:00"},
                                 {"47.750000", "-180.000000", ""}};
    // This has to stop the test on a mismatch, since the loop indexes the expected rows by the
    // number of rows read.
    ASSERT_EQ(t.size(), std::size(expected)) << track.out.toStdString();
    for (size_t i = 0; i < t.size(); ++i) {
        EXPECT_EQ(t[i].at("Latitude"), expected[i][0]) << i;
        EXPECT_EQ(t[i].at("Longitude"), expected[i][1]) << i;
        EXPECT_EQ(t[i].at("Time"), expected[i][2]) << i;
    }
}

}  // namespace
}  // namespace gpscard::testing
