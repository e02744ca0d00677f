// The zone lookup over the shipped boundaries, and over damaged files.
#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>
#include <QtEndian>
#include <cmath>
#include <functional>
#include <limits>

#include "geo/local_time.h"
#include "geo/source_points.h"
#include "geo/zone_map.h"

namespace gpscard::testing {
namespace {

// The path is joined at compile time from two adjacent literals. The damage test reads this file
// too, but writes its changes to copies in a temporary folder.
const QString kShipped = QStringLiteral(GPSCARD_SOURCE_DIR "/data/zones.bin");

// Points the conversion drew at random from cells with boundaries, each
// more than 100 m from any boundary, with the zone the source polygons
// themselves give there.
TEST(ZoneMapTest, AgreesWithTheSourcePolygonsAwayFromBorders) {
    const ZoneMap map(kShipped);
    ASSERT_TRUE(map.IsOpen()) << map.Error().toStdString();
    const auto points = ReadSourcePoints(QStringLiteral(GPSCARD_TESTDATA_DIR "/zone_points.txt"));
    ASSERT_TRUE(points);
    int checked = 0, atSea = 0;
    for (const SourcePoint& p : *points) {
        const double lat = p.north, lon = p.east;
        // ZoneAt gives a name on land and at sea alike, so the index is asked for as well: it
        // alone tells whether a land zone was found.
        const int index = map.ZoneIndexAt(lat, lon);
        if (p.answer == "-") {
            EXPECT_EQ(index, ZoneMap::kSea) << p.line.toStdString();
            EXPECT_EQ(map.ZoneAt(lat, lon), NauticalZone(lon)) << p.line.toStdString();
            ++atSea;
        } else {
            EXPECT_EQ(map.ZoneName(index), p.answer) << p.line.toStdString();
            EXPECT_EQ(map.ZoneAt(lat, lon), p.answer) << p.line.toStdString();
        }
        ++checked;
    }
    // Without these floors an empty or shortened list of points would pass, as the loop would have
    // little or nothing to compare.
    EXPECT_GT(checked, 1000);
    EXPECT_GT(atSea, 100);
}

// A nautical zone is 15 degrees wide around a multiple of 15, and the Etc names count west as
// plus. 7.49 / 15 rounds to 0, Etc/GMT; 7.51 / 15 rounds to 1, Etc/GMT-1; -40 / 15 = -2.67 rounds
// to -3, Etc/GMT+3. The limits themselves are valid: 180 and -180 are one meridian, yet each keeps
// the zone of its sign.
TEST(ZoneMapTest, GivesNauticalZonesAtSeaAndNothingForImpossiblePositions) {
    const ZoneMap map(kShipped);
    ASSERT_TRUE(map.IsOpen());
    // Ordered comparisons with NaN are false, so a check for "too small or too big" would let it
    // through.
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const struct {
        double lat, lon;
        const char* zone;  // nullptr: none
    } cases[] = {
        {0.0, -7.49, "Etc/GMT"},      {0.0, 7.49, "Etc/GMT"},
        {-30.0, 7.51, "Etc/GMT-1"},   {-30.0, -7.51, "Etc/GMT+1"},
        {35.0, -40.0, "Etc/GMT+3"},   {-50.0, 172.6, "Etc/GMT-12"},
        {-5.0, -172.6, "Etc/GMT+12"}, {88.0, 180.0, "Etc/GMT-12"},
        {88.0, -180.0, "Etc/GMT+12"}, {90.0, 0.0, "Etc/GMT"},
        {90.01, 0.0, nullptr},        {0.0, 180.01, nullptr},
        {nan, 10.0, nullptr},         {10.0, nan, nullptr},
        {-91.0, 0.0, nullptr},        {0.0, -std::numeric_limits<double>::infinity(), nullptr},
    };
    for (const auto& c : cases) {
        const QByteArrayView got = map.ZoneAt(c.lat, c.lon);
        if (c.zone) {
            EXPECT_EQ(got, QByteArrayView(c.zone)) << c.lat << " " << c.lon;
            // The name must also load as a time zone, which equal text alone wouldn't show.
            EXPECT_TRUE(SystemZone(got).isValid()) << c.zone;
        } else {
            EXPECT_TRUE(got.isEmpty()) << c.lat << " " << c.lon;
        }
    }
}

// Gives an empty array if the file can't be opened; the test's size check stops on that before any
// header field is read.
QByteArray ShippedBytes() {
    QFile file(kShipped);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Overwrites four bytes, low byte first on any host; at + 4 must not pass the end. data() detaches
// a shared array, so damaging a copy leaves the shipped bytes as they were.
void PutU32(QByteArray& bytes, qsizetype at, quint32 value) {
    qToLittleEndian<quint32>(value, bytes.data() + at);
}

// A damaged file is refused as a whole, or its damaged part answers
// nothing; nothing reads outside the file.
TEST(ZoneMapTest, RefusesOrContainsDamagedFiles) {
    const QByteArray shipped = ShippedBytes();
    ASSERT_GT(shipped.size(), 1 << 20);
    // The header fields at 20, 24 and 28 are offsets from the start of the file; the damage below
    // is placed by them.
    const quint32 gridAt = qFromLittleEndian<quint32>(shipped.constData() + 20);
    const quint32 nodesAt = qFromLittleEndian<quint32>(shipped.constData() + 24);
    const quint32 nodesEnd = qFromLittleEndian<quint32>(shipped.constData() + 28);
    // Kufstein's grid cell (column 273, row 391 of 512) holds a border.
    const qsizetype kufsteinEntry = gridAt + 4 * (391 * 512 + 273);
    // The top two bits give the kind of entry: 0 holds a zone index, 1 a split, 2 polygons. The
    // entry lies 4 * (391 * 512 + 273) = 801860 bytes into the grid.
    ASSERT_NE(qFromLittleEndian<quint32>(shipped.constData() + kufsteinEntry) >> 30, 0u);

    QTemporaryDir dir;
    const struct {
        const char* what;
        std::function<void(QByteArray&)> damage;
        // False where the damage must be noticed on opening, true where it sits in one cell and
        // shows only when that cell is asked.
        bool opens;
    } cases[] = {
        {"whole", [](QByteArray&) {}, true},
        {"empty", [](QByteArray& b) { b.clear(); }, false},
        {"magic", [](QByteArray& b) { b[3] = 'X'; }, false},
        {"cut", [](QByteArray& b) { b.truncate(b.size() / 2); }, false},
        {"grid too big", [](QByteArray& b) { PutU32(b, 8, 13); }, false},
        {"names past the grid", [](QByteArray& b) { PutU32(b, 12, 100000); }, false},
        {"entry past the end",
         [&](QByteArray& b) {
             // Polygons whose zone count promises more than the file holds.
             PutU32(b, kufsteinEntry, (2u << 30) | (nodesEnd - nodesAt - 4));
             // The entry's offset counts from nodesAt, so it leads to this last word of the nodes,
             // now a count of 5.
             PutU32(b, nodesEnd - 4, 5);
         },
         true},
        {"split past the end",
         [&](QByteArray& b) { PutU32(b, kufsteinEntry, (1u << 30) | 0x3ffffff0u); }, true},
        {"zone past the names", [&](QByteArray& b) { PutU32(b, kufsteinEntry, 0xfffe); }, true},
    };
    for (const auto& c : cases) {
        QByteArray bytes = shipped;
        c.damage(bytes);
        const QString path = dir.filePath(QString::fromLatin1(c.what));
        QFile out(path);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly) && out.write(bytes) == bytes.size());
        // Closing flushes what QFile still buffers; otherwise the map could open a file shorter
        // than meant.
        out.close();
        const ZoneMap map(path);
        EXPECT_EQ(map.IsOpen(), c.opens) << c.what;
        // A refused map must still take questions, answering nothing and saying why it was
        // refused.
        if (!map.IsOpen()) {
            EXPECT_FALSE(map.Error().isEmpty()) << c.what;
            EXPECT_TRUE(map.ZoneAt(47.58, 12.17).isEmpty()) << c.what;
            continue;
        }
        // (12.171 + 180) * 512 / 360 = 273.3 and (47.583 + 90) * 512 / 180 = 391.3: the point
        // falls in the damaged cell, with rows counted from the south.
        const QByteArrayView kufstein = map.ZoneAt(47.583, 12.171);
        if (std::string(c.what) == "whole")
            EXPECT_EQ(kufstein, "Europe/Vienna");
        else
            EXPECT_TRUE(kufstein.isEmpty()) << c.what;
        // Berlin is in column 275, row 405, so its answer must survive damage to Kufstein's cell.
        EXPECT_EQ(map.ZoneAt(52.52, 13.40), "Europe/Berlin") << c.what;
    }
}

TEST(ZoneMapTest, ShippedFileIsFoundAndSmall) {
    EXPECT_TRUE(ZoneMap::Installed().IsOpen()) << ZoneMap::Installed().Error().toStdString();
    EXPECT_LE(QFile(kShipped).size(), 20 * 1000 * 1000);
}

}  // namespace
}  // namespace gpscard::testing
