#include "map/map_data.h"

#include <cmath>

#include "geo/geo_text.h"
#include "geo/gps_tags.h"
#include "geo/local_time.h"
#include "map/map_track.h"
#include "platform/core/json_line.h"

namespace gpscard {

namespace {

std::optional<QString> UtcTimeOrNone(const std::optional<QDateTime>& time) {
    if (!time) return std::nullopt;
    return QString::fromLatin1(UtcTimeText(*time));
}

// A path in the folder as the page links it; null for none.
std::optional<QString> Href(bool present, const QString& path) {
    if (!present) return std::nullopt;
    return QString::fromLatin1(PathReference(path));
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

JsonLine PictureObject(const MapPicture& p, LeftOut& left) {
    JsonLine out;
    out.Int("n", p.number)
        .Text("name", EntryFileName(p.entry))
        .TextOrNull("file", Href(!p.file.isEmpty(), QStringLiteral("pictures/") + p.file))
        .TextOrNull("thumb", Href(p.thumb, QStringLiteral("thumbs/") + p.file));
    if (p.file.isEmpty())
        ++left.notWritten;
    else if (!p.thumb)
        ++left.noThumb;
    const std::optional<QDateTime> time = EntryUtcDateTime(p.entry);
    if (!time) ++left.noTime;
    out.TextOrNull("time", UtcTimeOrNone(time));
    // Where it was taken: the time there, and the zone.
    if (const std::optional<EntryLocalTime> local = LocalTimeOf(p.entry, std::nullopt))
        out.Text("local_time", IsoLocalText(*local)).Text("zone", local->zone);
    else
        out.Null("local_time").Null("zone");
    if (const std::optional<MapPoint> point = MapPointOf(p.entry)) {
        out.StoredReal("lat", point->lat)
            .StoredReal("lon", point->lon)
            .StoredRealOrNull("ele", point->height);
        if (!point->height) ++left.noHeight;
    } else {
        const bool fix = !(p.entry.North == 0.0 && p.entry.East == 0.0);
        ++(fix ? left.badPosition : left.noFix);
        out.Null("lat").Null("lon").Null("ele");
    }
    return out;
}

JsonArray TrackArray(const std::vector<std::vector<MapPoint>>& segments) {
    JsonArray out;
    for (const std::vector<MapPoint>& segment : segments) {
        JsonArray points;
        for (const MapPoint& p : segment)
            points.Array(JsonArray()
                             .StoredReal(p.lat)
                             .StoredReal(p.lon)
                             .StoredRealOrNull(p.height)
                             .TextOrNull(UtcTimeOrNone(p.time)));
        out.Array(std::move(points));
    }
    return out;
}

// The first and last time of the entries.
void TimeSpan(const std::vector<TocEntry>& entries, JsonLine& out) {
    std::optional<QDateTime> first, last;
    for (const TocEntry& e : entries) {
        const std::optional<QDateTime> t = EntryUtcDateTime(e);
        if (!t) continue;
        if (!first || *t < *first) first = t;
        if (!last || *t > *last) last = t;
    }
    out.TextOrNull("first", UtcTimeOrNone(first)).TextOrNull("last", UtcTimeOrNone(last));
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
    JsonLine json;
    json.Text("title", VolumeName(options.volumeLabel));
    if (options.tiles)
        json.Object("tiles", JsonLine()
                                 .Text("url", options.tiles->urlTemplate)
                                 .Bool("openStreetMap", options.tiles->openStreetMap));
    else
        json.Null("tiles");
    LeftOut left;
    JsonArray list(true);
    for (const MapPicture& p : pictures) list.Object(PictureObject(p, left));
    json.NewLine().Array("pictures", std::move(list));
    const std::vector<std::vector<MapPoint>> segments = SplitTrack(entries);
    const TrackSummary summary = SummarizeTrack(segments);
    json.NewLine().Array("track", TrackArray(segments));
    JsonLine stats;
    stats.Int("entries", qsizetype(entries.size()));
    TimeSpan(entries, stats);
    stats.Fixed("distance", summary.distanceMetres, 1)
        .Fixed("ascent", summary.ascentMetres, 1)
        .Fixed("ascentThreshold", kAscentThresholdMetres, 0);
    json.NewLine().Object("stats", std::move(stats));
    json.NewLine().Object("leftOut", JsonLine()
                                         .Int("noFix", left.noFix)
                                         .Int("badPosition", left.badPosition)
                                         .Int("noHeight", left.noHeight)
                                         .Int("noTime", left.noTime)
                                         .Int("notWritten", left.notWritten)
                                         .Int("noThumb", left.noThumb));
    return "var GPSCARD_MAP = " + ScriptSafeJson(json.Done()) + ";\n";
}

}  // namespace gpscard
