#include <QElapsedTimer>
#include <QFile>
#include <QHash>
#include <QTimeZone>
#include <cmath>
#include <cstdint>
#include <vector>

#include "cases.h"
#include "child_process.h"
#include "geo/gps_tags.h"
#include "geo/local_time.h"
#include "geo/zone_map.h"
#include "io_floors.h"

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

namespace {

struct PeerTimes {
    double firstMs = 0;
    double restMs = 0;
};

// geo-tz over the same positions, in a node process: the median of three
// runs of each of its two times.
PeerTimes GeoTzTimes(const std::vector<Position>& positions, const QString& folder) {
    const QByteArray geoTz = qgetenv("GPSCARD_GEO_TZ");
    if (geoTz.isEmpty())
        throw BenchError(QStringLiteral("GPSCARD_GEO_TZ names no geo-tz (bench/run.sh sets it)"));
    const QString points = folder + QStringLiteral("/positions.txt");
    const QString out = folder + QStringLiteral("/geo_tz.txt");
    QFile file(points);
    if (!file.open(QIODevice::WriteOnly))
        throw BenchError(QStringLiteral("cannot write ") + points);
    for (const Position& p : positions)
        file.write(QByteArray::number(p.lat, 'g', 17) + ' ' + QByteArray::number(p.lon, 'g', 17) +
                   '\n');
    file.close();
    std::vector<double> first, rest;
    for (int run = 0; run < 3; ++run) {
        const int code = RunProgram(QStringLiteral("/usr/bin/node"),
                                    {QStringLiteral(GPSCARD_SOURCE_DIR "/bench/zone_peer.cjs"),
                                     QFile::decodeName(geoTz), points},
                                    out);
        const QList<QByteArray> fields = ReadWholeFile(out).trimmed().split(' ');
        if (code != 0 || fields.size() != 3)
            throw BenchError(QStringLiteral("geo-tz did not run (exit %1)").arg(code));
        first.push_back(fields[0].toDouble());
        rest.push_back(fields[1].toDouble());
    }
    return {Median(first), Median(rest)};
}

}  // namespace

std::vector<ResultLine> ZoneLookupCase(const BenchConfig& config) {
    const QString path = QStringLiteral(GPSCARD_SOURCE_DIR "/data/zones.bin");
    const ZoneMap map(path);
    if (!map.IsOpen()) throw BenchError(map.Error());
    CaseFolder folder(config, QStringLiteral("zones"));
    // geo-tz takes some 16 microseconds a lookup: 50,000 are enough.
    constexpr size_t kCount = 50'000;
    // At least a hundred times faster than geo-tz on the same positions.
    constexpr double kGoal = 0.01;
    std::vector<ResultLine> lines;
    PeerTimes firstPeer;
    for (const auto& [name, positions] :
         {std::pair{QStringLiteral("zone lookups, 50,000 over the globe (peer: geo-tz)"),
                    GlobePositions(kCount)},
          std::pair{QStringLiteral("zone lookups, 50,000 near borders (peer: geo-tz)"),
                    BorderPositions(kCount)}}) {
        int64_t sum = 0;
        // The first position is geo-tz's first lookup, timed apart.
        const Step step{[&] { sum = 0; },
                        [&] {
                            for (size_t i = 1; i < positions.size(); ++i)
                                sum += map.ZoneIndexAt(positions[i].lat, positions[i].lon);
                        },
                        [&] {
                            if (sum == 0) throw BenchError(QStringLiteral("no zone found"));
                        }};
        const std::vector<double> ms = MeasureInTurns(config.repeats, {&step});
        const PeerTimes peer = GeoTzTimes(positions, folder.Path("."));
        if (firstPeer.firstMs == 0) firstPeer = peer;
        lines.push_back(RatioLine(name, {peer.restMs, ms[0]}, kGoal));
    }
    // What the first lookup of a run costs: opening and mapping the file and
    // the pages that one lookup touches (the file in the page cache); geo-tz
    // loads its index at its first lookup.
    const Step first{{},
                     [&] {
                         const ZoneMap fresh(path);
                         if (fresh.ZoneAt(47.583, 12.171) != "Europe/Vienna")
                             throw BenchError(QStringLiteral("Kufstein is not in Europe/Vienna"));
                     },
                     {}};
    const std::vector<double> ms = MeasureInTurns(config.repeats, {&first});
    lines.push_back(RatioLine(QStringLiteral("zone file opened, first lookup (peer: geo-tz)"),
                              {firstPeer.firstMs, ms[0]}, kGoal));
    return lines;
}

std::vector<ResultLine> LocalTimeCase(const BenchConfig& config) {
    // 200,000 entries of the million-entry card, a track over several zones.
    constexpr int kEntries = 200'000;
    std::vector<TocEntry> entries;
    ForEachTocEntry(ReadCardTables(config.inputs.GpsCard(kGpsMemoryEntries)),
                    [&](int32_t n, const TocEntry& entry) {
                        if (n <= kEntries) entries.push_back(entry);
                    });
    // The plain conversion is given each entry's zone, found before the
    // timing; the program finds it itself.
    const ZoneMap& map = ZoneMap::Installed();
    if (!map.IsOpen()) throw BenchError(map.Error());
    QHash<QByteArray, QTimeZone> zonesByName;
    std::vector<QTimeZone> zones;
    for (const TocEntry& e : entries) {
        const QByteArray name = map.ZoneAt(e.North, e.East).toByteArray();
        if (!zonesByName.contains(name)) zonesByName.insert(name, QTimeZone(name));
        zones.push_back(zonesByName.value(name));
    }
    std::vector<QString> plain(entries.size()), ours(entries.size());
    const Step peer{
        {},
        [&] {
            for (size_t i = 0; i < entries.size(); ++i) {
                const TocEntry& e = entries[i];
                const QDateTime local =
                    QDateTime(*EntryDate(e), *EntryUtcTime(e), Qt::UTC).toTimeZone(zones[i]);
                plain[i] =
                    local.toString(u"yyyy-MM-ddTHH:mm:ss") + OffsetText(local.offsetFromUtc());
            }
        },
        {}};
    const Step program{{},
                       [&] {
                           for (size_t i = 0; i < entries.size(); ++i)
                               ours[i] = IsoLocalText(*LocalTimeOf(entries[i], std::nullopt));
                       },
                       [&] {
                           if (ours != plain)
                               throw BenchError(QStringLiteral("the local times differ"));
                       }};
    const Medians medians = MeasurePair(config.repeats, peer, program);
    return {
        RatioLine(QStringLiteral("LocalTimeOf, 200,000 entries (peer: QTimeZone)"), medians, 1.0)};
}

}  // namespace gpscard::bench
