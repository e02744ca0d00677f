// The place lookup over the shipped borders and places, and over damaged files.
#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>
#include <QtEndian>
#include <functional>
#include <limits>

#include "geo/border_points.h"
#include "geo/place_map.h"
#include "geo/place_names.h"
#include "geo/source_points.h"

namespace gpscard::testing {
namespace {

const QString kShipped = QStringLiteral(GPSCARD_SOURCE_DIR "/data/places.bin");

QString CodeAt(const PlaceMap& map, double north, double east) {
    return QString::fromLatin1(map.CountryCode(map.CountryAt(north, east)));
}

// Points the conversion drew at random from cells with borders, each more
// than 100 m from any border, with the country the source polygons give.
TEST(PlaceMapTest, AgreesWithTheSourceBordersAwayFromThem) {
    const PlaceMap map(kShipped);
    ASSERT_TRUE(map.IsOpen()) << map.Error().toStdString();
    const auto points = ReadSourcePoints(QStringLiteral(GPSCARD_TESTDATA_DIR "/place_points.txt"));
    ASSERT_TRUE(points);
    int checked = 0, atSea = 0;
    for (const SourcePoint& p : *points) {
        if (p.answer == "-") {
            EXPECT_EQ(map.CountryAt(p.north, p.east), PlaceMap::kNone) << p.line.toStdString();
            ++atSea;
        } else {
            EXPECT_EQ(CodeAt(map, p.north, p.east), QString::fromLatin1(p.answer))
                << p.line.toStdString();
        }
        ++checked;
    }
    EXPECT_GT(checked, 1000);
    EXPECT_GT(atSea, 100);
}

TEST(PlaceMapTest, NamesTheCountryOfEachBorderTownAndNothingAtSea) {
    const PlaceMap map(kShipped);
    ASSERT_TRUE(map.IsOpen());
    for (const BorderPoint& p : kBorderPoints) {
        const PlaceNames names = PlaceAt(map, p.north, p.east, PlaceSettings{});
        if (!p.country) {
            EXPECT_TRUE(names.country.isEmpty() && names.city.isEmpty()) << p.what;
            continue;
        }
        EXPECT_EQ(names.countryCode, QString::fromLatin1(p.country)) << p.what;
        EXPECT_EQ(names.countryCode3.size(), 3) << p.what;
        EXPECT_FALSE(names.country.isEmpty()) << p.what;
        // Each town has a place of its own within the radius.
        EXPECT_FALSE(names.city.isEmpty()) << p.what;
    }
}

TEST(PlaceMapTest, NamesCityRegionAndCountryInEitherLanguage) {
    const PlaceMap map(kShipped);
    ASSERT_TRUE(map.IsOpen());
    const struct {
        double north, east;
        PlaceMap::Names names;
        const char *city, *region, *country, *cc, *cc3;
    } cases[] = {
        {48.5742, 7.8130, PlaceMap::Names::kData, "Kehl", "Baden-Wurttemberg", "Germany", "DE",
         "DEU"},
        {48.5742, 7.8130, PlaceMap::Names::kGerman, "Kehl", "Baden-Württemberg", "Deutschland",
         "DE", "DEU"},
        {48.5818, 7.7509, PlaceMap::Names::kGerman, "Strasbourg", "Grand Est", "Frankreich", "FR",
         "FRA"},
        {47.5565, 7.5925, PlaceMap::Names::kData, "Basel", "Basel-City", "Switzerland", "CH",
         "CHE"},
        {41.9022, 12.4539, PlaceMap::Names::kGerman, "Vatican City", "", "Vatikanstadt", "VA",
         "VAT"},
    };
    for (const auto& c : cases) {
        PlaceSettings settings;
        settings.names = c.names;
        const PlaceNames names = PlaceAt(map, c.north, c.east, settings);
        SCOPED_TRACE(c.city);
        EXPECT_EQ(names.city, QString::fromUtf8(c.city));
        EXPECT_EQ(names.region, QString::fromUtf8(c.region));
        EXPECT_EQ(names.country, QString::fromUtf8(c.country));
        EXPECT_EQ(names.countryCode, QString::fromLatin1(c.cc));
        EXPECT_EQ(names.countryCode3, QString::fromLatin1(c.cc3));
    }
}

// Beyond the radius of every place of its country a point keeps the country
// alone; a place across the border, nearer, is never taken.
TEST(PlaceMapTest, BeyondTheRadiusOnlyTheCountryAndNeverANeighboursPlace) {
    const PlaceMap map(kShipped);
    ASSERT_TRUE(map.IsOpen());
    PlaceSettings settings;
    // Central Sahara, far from any town.
    PlaceNames names = PlaceAt(map, 23.5, 12.0, settings);
    EXPECT_FALSE(names.country.isEmpty());
    EXPECT_TRUE(names.city.isEmpty()) << names.city.toStdString();
    EXPECT_TRUE(names.region.isEmpty());
    // Strasbourg's Port du Rhin lies nearer to Kehl's centre than to
    // Strasbourg's, and gets Strasbourg all the same.
    names = PlaceAt(map, 48.5734, 7.7880, settings);
    EXPECT_EQ(names.countryCode, u"FR");
    EXPECT_EQ(names.city, u"Strasbourg");
    const int nearest = map.NearestPlace(48.5734, 7.7880, 30, PlaceMap::kAnyCountry);
    EXPECT_EQ(map.PlaceName(nearest), "Kehl");
    // A radius of 200 m reaches no place from there.
    settings.radiusKm = 0.2;
    names = PlaceAt(map, 48.5734, 7.7880, settings);
    EXPECT_EQ(names.countryCode, u"FR");
    EXPECT_TRUE(names.city.isEmpty());
    settings.enabled = false;
    EXPECT_TRUE(PlaceAt(map, 48.5734, 7.7880, settings).IsEmpty());
}

TEST(PlaceMapTest, AnswersNothingForImpossiblePositions) {
    const PlaceMap map(kShipped);
    ASSERT_TRUE(map.IsOpen());
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    const double cases[][2] = {{nan, 10}, {10, nan}, {90.01, 0}, {0, 180.01}, {-91, 0}, {0, -inf}};
    for (const auto& c : cases) {
        EXPECT_EQ(map.CountryAt(c[0], c[1]), PlaceMap::kNone) << c[0] << " " << c[1];
        EXPECT_EQ(map.NearestPlace(c[0], c[1], 30, PlaceMap::kAnyCountry), PlaceMap::kNone);
    }
    // The antimeridian is on the globe, and so is the south polar plateau.
    EXPECT_EQ(CodeAt(map, 71.2, 180.0), u"RU");
    EXPECT_EQ(CodeAt(map, 71.2, -179.9), u"RU");
    EXPECT_EQ(CodeAt(map, -85.0, 0.0), u"AQ");
}

QByteArray ShippedBytes() {
    QFile file(kShipped);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

quint32 GetU32(const QByteArray& bytes, qsizetype at) {
    return qFromLittleEndian<quint32>(bytes.constData() + at);
}
void PutU32(QByteArray& bytes, qsizetype at, quint32 value) {
    qToLittleEndian<quint32>(value, bytes.data() + at);
}

// A damaged file is refused as a whole, or its damaged part answers
// nothing; nothing reads outside the file and no wrong name comes out.
TEST(PlaceMapTest, RefusesOrContainsDamagedFiles) {
    const QByteArray shipped = ShippedBytes();
    ASSERT_GT(shipped.size(), 1 << 20);
    const quint32 gridAt = GetU32(shipped, 20), nodesAt = GetU32(shipped, 24);
    const quint32 nodesEnd = GetU32(shipped, 28);
    const quint32 cellsAt = GetU32(shipped, 44), placesAt = GetU32(shipped, 52);
    const quint32 placeCount = GetU32(shipped, 48);
    // Kehl's grid cell (column 267, row 394 of 512) holds the Rhine's border;
    // its place cell (4 a degree) is row 554, column 751.
    const qsizetype kehlEntry = gridAt + 4 * (394 * 512 + 267);
    ASSERT_NE(GetU32(shipped, kehlEntry) >> 30, 0u);
    const qsizetype kehlCell = cellsAt + 4 * (554 * 1440 + 751);
    const quint32 kehlFirst = GetU32(shipped, kehlCell);
    ASSERT_LT(kehlFirst, GetU32(shipped, kehlCell + 4));

    QTemporaryDir dir;
    const struct {
        const char* what;
        std::function<void(QByteArray&)> damage;
        bool opens;
    } cases[] = {
        {"whole", [](QByteArray&) {}, true},
        {"empty", [](QByteArray& b) { b.clear(); }, false},
        {"magic", [](QByteArray& b) { b[3] = 'X'; }, false},
        {"cut", [](QByteArray& b) { b.truncate(b.size() / 2); }, false},
        {"cut by a byte", [](QByteArray& b) { b.chop(1); }, false},
        {"grid too big", [](QByteArray& b) { PutU32(b, 8, 13); }, false},
        {"countries past the end", [](QByteArray& b) { PutU32(b, 12, 0xfffe); }, false},
        {"places past the end", [](QByteArray& b) { PutU32(b, 48, 0x7ffffff0); }, false},
        {"country name past the texts", [](QByteArray& b) { PutU32(b, 16 + 8, 0x7ffffff0); },
         false},
        {"polygons past the end",
         [&](QByteArray& b) {
             PutU32(b, kehlEntry, (2u << 30) | (nodesEnd - nodesAt - 4));
             PutU32(b, nodesEnd - 4, 5);
         },
         true},
        {"split past the end",
         [&](QByteArray& b) { PutU32(b, kehlEntry, (1u << 30) | 0x3ffffff0u); }, true},
        {"country past the countries", [&](QByteArray& b) { PutU32(b, kehlEntry, 0xfffe); }, true},
        {"cell past the places", [&](QByteArray& b) { PutU32(b, kehlCell, placeCount + 9); }, true},
        {"place's name past the texts",
         [&](QByteArray& b) {
             for (quint32 p = kehlFirst; p < GetU32(b, kehlCell + 4); ++p)
                 PutU32(b, placesAt + 16 * p + 12, 0x7ffffff0);
         },
         true},
    };
    for (const auto& c : cases) {
        QByteArray bytes = shipped;
        c.damage(bytes);
        const QString path = dir.filePath(QString::fromLatin1(c.what));
        QFile out(path);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly) && out.write(bytes) == bytes.size());
        out.close();
        const PlaceMap map(path);
        EXPECT_EQ(map.IsOpen(), c.opens) << c.what;
        const PlaceNames kehl = PlaceAt(map, 48.5742, 7.8130, PlaceSettings{});
        if (!map.IsOpen()) {
            EXPECT_FALSE(map.Error().isEmpty()) << c.what;
            EXPECT_TRUE(kehl.IsEmpty() && kehl.city.isEmpty()) << c.what;
            continue;
        }
        if (std::string(c.what) == "whole") {
            EXPECT_EQ(kehl.city, u"Kehl");
        } else {
            // Either nothing, or the right country with no city.
            EXPECT_TRUE(kehl.country.isEmpty() || kehl.countryCode == u"DE") << c.what;
            EXPECT_TRUE(kehl.city.isEmpty() || kehl.city == u"Kehl") << c.what;
            EXPECT_NE(kehl.city, u"Kehl") << c.what;
        }
        // Far from the damage the file still answers.
        EXPECT_EQ(PlaceAt(map, 52.52, 13.40, PlaceSettings{}).city, u"Berlin") << c.what;
    }
}

TEST(PlaceMapTest, ShippedFileIsFoundAndSmall) {
    EXPECT_TRUE(PlaceMap::Installed().IsOpen()) << PlaceMap::Installed().Error().toStdString();
    EXPECT_LE(QFile(kShipped).size(), 30 * 1000 * 1000);
}

}  // namespace
}  // namespace gpscard::testing
