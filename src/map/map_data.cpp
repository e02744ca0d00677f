#include "map/map_data.h"

#include <cmath>

#include "geo/geo_text.h"
#include "geo/gps_tags.h"
#include "geo/local_time.h"
#include "map/map_track.h"

namespace gpscard {

namespace {

QByteArray Number(double value) { return StoredRealText(value); }

QByteArray TimeOrNull(const std::optional<QDateTime>& time) {
    return time ? '"' + UtcTimeText(*time) + '"' : QByteArray("null");
}

QByteArray HeightOrNull(const std::optional<double>& height) {
    return height ? Number(*height) : QByteArray("null");
}

// What the page says about what it could not show.
struct LeftOut {
    int noFix = 0;        // stored 0/0: the logger had no position
    int badPosition = 0;  // not a number or out of range
    int noHeight = 0;     // placed, but without a plausible height
    int noTime = 0;
    int notWritten = 0;
    int noThumb = 0;
};

QByteArray PictureObject(const MapPicture& p, LeftOut& left) {
    QByteArray out = "{\"n\":" + QByteArray::number(p.number);
    out += ",\"name\":" + JsonString(EntryFileName(p.entry));
    const QString href = p.file.isEmpty() ? QString() : QStringLiteral("pictures/") + p.file;
    out += ",\"file\":" + (p.file.isEmpty() ? QByteArray("null")
                                            : JsonString(QString::fromLatin1(PathReference(href))));
    out += ",\"thumb\":" +
           (p.thumb
                ? JsonString(QString::fromLatin1(PathReference(QStringLiteral("thumbs/") + p.file)))
                : QByteArray("null"));
    if (p.file.isEmpty())
        ++left.notWritten;
    else if (!p.thumb)
        ++left.noThumb;
    const std::optional<QDateTime> time = EntryUtcDateTime(p.entry);
    if (!time) ++left.noTime;
    out += ",\"time\":" + TimeOrNull(time);
    // Where it was taken: the time there, and the zone.
    if (const std::optional<EntryLocalTime> local = LocalTimeOf(p.entry, std::nullopt))
        out += ",\"local_time\":" + JsonString(IsoLocalText(*local)) +
               ",\"zone\":" + JsonString(local->zone);
    else
        out += ",\"local_time\":null,\"zone\":null";
    if (const std::optional<MapPoint> point = MapPointOf(p.entry)) {
        out += ",\"lat\":" + Number(point->lat) + ",\"lon\":" + Number(point->lon);
        out += ",\"ele\":" + HeightOrNull(point->height);
        if (!point->height) ++left.noHeight;
    } else {
        const bool fix = !(p.entry.North == 0.0 && p.entry.East == 0.0);
        ++(fix ? left.badPosition : left.noFix);
        out += ",\"lat\":null,\"lon\":null,\"ele\":null";
    }
    return out + '}';
}

QByteArray TrackArray(const std::vector<std::vector<MapPoint>>& segments) {
    QByteArray out = "[";
    for (size_t s = 0; s < segments.size(); ++s) {
        out += s ? ",[" : "[";
        for (size_t i = 0; i < segments[s].size(); ++i) {
            const MapPoint& p = segments[s][i];
            if (i) out += ',';
            out += '[' + Number(p.lat) + ',' + Number(p.lon) + ',' + HeightOrNull(p.height) + ',' +
                   TimeOrNull(p.time) + ']';
        }
        out += ']';
    }
    return out + ']';
}

QByteArray TimeSpan(const std::vector<TocEntry>& entries) {
    std::optional<QDateTime> first, last;
    for (const TocEntry& e : entries) {
        const std::optional<QDateTime> t = EntryUtcDateTime(e);
        if (!t) continue;
        if (!first || *t < *first) first = t;
        if (!last || *t > *last) last = t;
    }
    return "\"first\":" + TimeOrNull(first) + ",\"last\":" + TimeOrNull(last);
}

}  // namespace

TileSource OpenStreetMapTiles() {
    return TileSource{QStringLiteral("https://tile.openstreetmap.org/{z}/{x}/{y}.png"), true};
}

QByteArray ScriptSafeJson(const QByteArray& json) {
    QByteArray out;
    out.reserve(json.size() + json.size() / 16);
    for (qsizetype i = 0; i < json.size(); ++i) {
        const char c = json[i];
        if (c == '<')
            out += "\\u003c";
        else if (c == '>')
            out += "\\u003e";
        else if (c == '&')
            out += "\\u0026";
        else if (c == '\xe2' && i + 2 < json.size() && json[i + 1] == '\x80' &&
                 (json[i + 2] == '\xa8' || json[i + 2] == '\xa9')) {
            out += json[i + 2] == '\xa8' ? "\\u2028" : "\\u2029";
            i += 2;
        } else {
            out += c;
        }
    }
    return out;
}

QByteArray MapDataScript(const std::vector<MapPicture>& pictures,
                         const std::vector<TocEntry>& entries, const MapDataOptions& options) {
    QByteArray json = "{\"title\":" + JsonString(VolumeName(options.volumeLabel));
    if (options.tiles)
        json += ",\"tiles\":{\"url\":" + JsonString(options.tiles->urlTemplate) +
                ",\"openStreetMap\":" + (options.tiles->openStreetMap ? "true" : "false") + '}';
    else
        json += ",\"tiles\":null";
    LeftOut left;
    json += ",\n\"pictures\":[";
    for (size_t i = 0; i < pictures.size(); ++i)
        json += (i ? ",\n" : "\n") + PictureObject(pictures[i], left);
    const std::vector<std::vector<MapPoint>> segments = SplitTrack(entries);
    const TrackSummary summary = SummarizeTrack(segments);
    json += "],\n\"track\":" + TrackArray(segments);
    json += ",\n\"stats\":{\"entries\":" + QByteArray::number(qsizetype(entries.size())) + ',' +
            TimeSpan(entries) +
            ",\"distance\":" + QByteArray::number(summary.distanceMetres, 'f', 1) +
            ",\"ascent\":" + QByteArray::number(summary.ascentMetres, 'f', 1) +
            ",\"ascentThreshold\":" + QByteArray::number(kAscentThresholdMetres, 'f', 0) + '}';
    json += ",\n\"leftOut\":{\"noFix\":" + QByteArray::number(left.noFix) +
            ",\"badPosition\":" + QByteArray::number(left.badPosition) +
            ",\"noHeight\":" + QByteArray::number(left.noHeight) +
            ",\"noTime\":" + QByteArray::number(left.noTime) +
            ",\"notWritten\":" + QByteArray::number(left.notWritten) +
            ",\"noThumb\":" + QByteArray::number(left.noThumb) + "}}";
    return "var GPSCARD_MAP = " + ScriptSafeJson(json) + ";\n";
}

}  // namespace gpscard
