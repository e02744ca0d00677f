#include <QElapsedTimer>
#include <QFile>
#include <cmath>
#include <cstdint>
#include <vector>

#include "cases.h"
#include "geo/zone_map.h"

namespace gpscard::bench {
namespace {

struct Position {
    double lat, lon;
};

// A fixed sequence, so that every run looks up the same positions.
class Lcg {
public:
    double Next() {
        state_ = state_ * 6364136223846793005ull + 1442695040888963407ull;
        return double(state_ >> 11) / double(1ull << 53);
    }

private:
    uint64_t state_ = 42;
};

// Uniform over the globe's surface: most of it is sea or one zone's land.
std::vector<Position> GlobePositions(size_t count) {
    Lcg random;
    std::vector<Position> out(count);
    for (Position& p : out)
        p = {std::asin(2 * random.Next() - 1) * 180 / M_PI, random.Next() * 360 - 180};
    return out;
}

// Near borders and coasts: within 0.3° of the points the conversion drew
// from the cells that hold boundaries.
std::vector<Position> BorderPositions(size_t count) {
    QFile file(QStringLiteral(GPSCARD_SOURCE_DIR "/tests/data/zone_points.txt"));
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        throw BenchError(QStringLiteral("cannot read ") + file.fileName());
    std::vector<Position> seeds;
    while (!file.atEnd()) {
        const QList<QByteArray> f = file.readLine().split(' ');
        if (f.size() == 3 && !f[0].startsWith('#'))
            seeds.push_back({f[0].toDouble(), f[1].toDouble()});
    }
    if (seeds.size() < 100) throw BenchError(QStringLiteral("too few border points"));
    Lcg random;
    std::vector<Position> out(count);
    for (size_t i = 0; i < count; ++i) {
        const Position& s = seeds[i % seeds.size()];
        out[i] = {std::clamp(s.lat + random.Next() * 0.6 - 0.3, -90.0, 90.0),
                  std::clamp(s.lon + random.Next() * 0.6 - 0.3, -180.0, 180.0)};
    }
    return out;
}

}  // namespace

std::vector<ResultLine> ZoneLookupCase(const BenchConfig& config) {
    const QString path = QStringLiteral(GPSCARD_SOURCE_DIR "/data/zones.bin");
    const ZoneMap map(path);
    if (!map.IsOpen()) throw BenchError(map.Error());
    constexpr size_t kCount = 1'000'000;
    // One second for a million lookups is the goal: a microsecond each.
    constexpr double kBudgetMs = 1000.0;
    std::vector<ResultLine> lines;
    for (const auto& [name, positions] :
         {std::pair{QStringLiteral("zone lookups, 1,000,000 positions over the globe"),
                    GlobePositions(kCount)},
          std::pair{QStringLiteral("zone lookups, 1,000,000 positions near borders"),
                    BorderPositions(kCount)}}) {
        int64_t sum = 0;
        const Step step{[&] { sum = 0; },
                        [&] {
                            for (const Position& p : positions)
                                sum += map.ZoneIndexAt(p.lat, p.lon);
                        },
                        [&] {
                            if (sum == 0) throw BenchError(QStringLiteral("no zone found"));
                        }};
        const std::vector<double> ms = MeasureInTurns(config.repeats, {&step});
        lines.push_back(GrowthLine(name, ms[0], kBudgetMs, 1.0));
    }
    // What the first lookup of a run costs: opening and mapping the file and
    // the pages that one lookup touches (the file in the page cache).
    const Step first{{},
                     [&] {
                         const ZoneMap fresh(path);
                         if (fresh.ZoneAt(47.583, 12.171) != "Europe/Vienna")
                             throw BenchError(QStringLiteral("Kufstein is not in Europe/Vienna"));
                     },
                     {}};
    const std::vector<double> ms = MeasureInTurns(config.repeats, {&first});
    lines.push_back(
        GrowthLine(QStringLiteral("zone file opened, first lookup, vs 10 ms"), ms[0], 10.0, 1.0));
    return lines;
}

}  // namespace gpscard::bench
