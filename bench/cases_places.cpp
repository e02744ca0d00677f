/*
 * Times country and nearest-place lookups over a million positions scattered around border points,
 * then the opening of the place file with one first lookup, and finally counts how many border
 * towns get the right country. The positions are made before any timing starts, so making them
 * costs the measurement nothing. One open map serves both the timed lookups and the border table,
 * whereas the opening step builds a map of its own in each run. Data that cannot be read ends the
 * case with a BenchError, but a wrong country only makes its result line fail.
 */
#include <QFile>
#include <cmath>
#include <cstdint>
#include <vector>

#include "cases.h"
#include "geo/border_points.h"
#include "geo/place_map.h"
#include "geo/place_names.h"

namespace gpscard::bench {
namespace {

struct Position {
    double lat, lon;
};

// Within 0.3° of the points the conversion drew near borders and coasts,
// in a fixed sequence: every run looks up the same positions.
std::vector<Position> NearBorders(size_t count) {
    QFile file(QStringLiteral(GPSCARD_SOURCE_DIR "/tests/data/place_points.txt"));
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        throw BenchError(QStringLiteral("cannot read ") + file.fileName());
    std::vector<Position> seeds;
    while (!file.atEnd()) {
        const QList<QByteArray> f = file.readLine().split(' ');
        // Takes only lines of exactly three fields parted by single spaces and skips those
        // starting with '#'. The first two fields are latitude and longitude.
        if (f.size() == 3 && !f[0].startsWith('#'))
            seeds.push_back({f[0].toDouble(), f[1].toDouble()});
    }
    // This also keeps the modulo below from dividing by zero.
    if (seeds.size() < 100) throw BenchError(QStringLiteral("too few border points"));
    uint64_t state = 7;
    // The multiplication may overflow, as unsigned arithmetic wraps by definition. The top 53 bits
    // fit a double exactly, so the result lies in [0, 1).
    const auto next = [&] {
        state = state * 6364136223846793005ull + 1442695040888963407ull;
        return double(state >> 11) / double(1ull << 53);
    };
    std::vector<Position> out(count);
    for (size_t i = 0; i < count; ++i) {
        // The seeds are taken in turn: with 100 of them, 1,000,000 positions put 10,000 around
        // each. A draw of 0.5 adds nothing and one of 0 takes away 0.3°. Latitude 89.9 plus 0.2 is
        // held at 90. The braces fix the order of the two draws, latitude first.
        const Position& s = seeds[i % seeds.size()];
        out[i] = {std::clamp(s.lat + next() * 0.6 - 0.3, -90.0, 90.0),
                  std::clamp(s.lon + next() * 0.6 - 0.3, -180.0, 180.0)};
    }
    return out;
}

// The border towns' countries as this lookup gives them and as the nearest
// place of any country would (what a nearest-city lookup does).
ResultLine BorderTableLine(const PlaceMap& map) {
    int ours = 0, nearest = 0, all = 0;
    for (const testing::BorderPoint& p : testing::kBorderPoints) {
        // A point without a country expects an empty code, so it counts as right only where the
        // lookup finds none.
        const QByteArray expected = p.country ? QByteArray(p.country) : QByteArray();
        const PlaceNames names = PlaceAt(map, p.north, p.east, PlaceSettings{});
        ours += names.countryCode.toLatin1() == expected;
        const int place =
            map.NearestPlace(p.north, p.east, kDefaultPlaceRadiusKm, PlaceMap::kAnyCountry);
        nearest += map.CountryCode(map.PlaceCountry(place)).toByteArray() == expected;
        ++all;
    }
    const auto percent = [&](int n) {
        return QStringLiteral("%1 of %2 (%3 %)").arg(n).arg(all).arg(100.0 * n / all, 0, 'f', 1);
    };
    // Filled in by hand because it holds counts instead of times. Only this lookup's count decides
    // the pass; the nearest place's is there to compare.
    ResultLine line;
    line.name = QStringLiteral("border towns' countries right, ours vs the nearest place's");
    line.ours = percent(ours);
    line.floor = percent(nearest);
    line.ratio = QStringLiteral("-");
    line.goal = QStringLiteral("all");
    line.pass = ours == all;
    return line;
}

}  // namespace

std::vector<ResultLine> PlaceLookupCase(const BenchConfig& config) {
    const QString path = QStringLiteral(GPSCARD_SOURCE_DIR "/data/places.bin");
    const PlaceMap map(path);
    if (!map.IsOpen()) throw BenchError(map.Error());
    constexpr size_t kCount = 1'000'000;
    // Within three times of the 179 ms measured on this kind of machine.
    constexpr double kBudgetMs = 500.0;
    const std::vector<Position> positions = NearBorders(kCount);
    int64_t found = 0;
    const Step step{[&] { found = 0; },
                    [&] {
                        for (const Position& p : positions) {
                            // A negative country means none was found, and the second lookup is
                            // skipped. Otherwise the nearest place is sought within that country
                            // only. Counting the hits gives the check something to test.
                            const int country = map.CountryAt(p.lat, p.lon);
                            if (country < 0) continue;
                            found +=
                                map.NearestPlace(p.lat, p.lon, kDefaultPlaceRadiusKm, country) >= 0;
                        }
                    },
                    [&] {
                        if (found == 0) throw BenchError(QStringLiteral("no place found"));
                    }};
    const std::vector<double> ms = MeasureInTurns(config.repeats, {&step});
    std::vector<ResultLine> lines;
    lines.push_back(
        GrowthLine(QStringLiteral("place lookups (country, nearest place), 1,000,000 near borders"),
                   ms[0], kBudgetMs, 1.0));
    // The map is built inside the timed function so that opening the file counts. It is gone when
    // that function returns, so the answer is checked there too.
    const Step first{{},
                     [&] {
                         const PlaceMap fresh(path);
                         if (PlaceAt(fresh, 48.5742, 7.8130, PlaceSettings{}).city != u"Kehl")
                             throw BenchError(QStringLiteral("Kehl is not found"));
                     },
                     {}};
    const std::vector<double> firstMs = MeasureInTurns(config.repeats, {&first});
    // Within three times of the 0.03 ms measured with the file in the page
    // cache.
    lines.push_back(GrowthLine(QStringLiteral("place file opened, first lookup, vs 0.1 ms"),
                               firstMs[0], 0.1, 1.0));
    lines.push_back(BorderTableLine(map));
    return lines;
}

}  // namespace gpscard::bench
