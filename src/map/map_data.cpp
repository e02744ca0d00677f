/*
 * Builds data.js, the script that hands a card's pictures, track and statistics to the map page.
 * MapDataScript makes one JSON object from two inputs: the pictures become a list of objects,
 * while the track and the time span come from all the entries. Building the picture list also
 * counts what was left out and collects the trip's places, so it has to come before the statistics
 * and the counts are written. The finished JSON is escaped as a whole and only then wrapped in the
 * assignment.
 */
#include "map/map_data.h"

#include <algorithm>

#include "geo/geo_text.h"
#include "geo/local_time.h"
#include "geo/place_names.h"
#include "map/map_track.h"
#include "platform/core/json_line.h"
#include "track/entry_time.h"

namespace gpscard {

namespace {

// "2024-03-05T23:30:07Z" of a point's time; none without one.
std::optional<QString> UtcTimeOrNone(uint32_t seconds) {
    if (seconds == HeldPoint::kNoTime) return std::nullopt;
    char text[kUtcTimeTextSize];
    return QString::fromLatin1(text, WriteUtcTime(text, TrackTime(seconds)) - text);
}

// A path in the folder as the page links it; null for none.
std::optional<QString> Href(bool present, const QString& path) {
    // Callers join the path even when there is no file, so `present` decides and not the path: an
    // empty file name would otherwise give a link to "pictures/" itself.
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

// The trip's places, each once, in the order the pictures came.
struct TripPlaces {
    JsonArray cities, countries, countriesGerman;
    QStringList citiesSeen, countriesSeen;
    void Add(const PlaceNames& place, const PlaceNames& german) {
        // Cities are told apart by name alone, so two of the same name in different countries are
        // listed once.
        if (!place.city.isEmpty() && !citiesSeen.contains(place.city)) {
            citiesSeen << place.city;
            cities.TextOrNull(place.city);
        }
        // Countries are told apart by code, not by name. Both country lists grow in the same step,
        // so the same index means the same country in each.
        if (!place.country.isEmpty() && !countriesSeen.contains(place.countryCode)) {
            countriesSeen << place.countryCode;
            countries.TextOrNull(place.country);
            countriesGerman.TextOrNull(german.country);
        }
    }
};

void OrNull(JsonLine& out, const char* key, const QString& text) {
    if (text.isEmpty())
        out.Null(key);
    else
        out.Text(key, text);
}

// Where the picture was taken, in the data's names and in German.
void PlaceFields(const MapPicture& p, const PlaceSettings& settings, JsonLine& out,
                 TripPlaces& trip) {
    // The place is looked up twice, with only the set of names changed between the lookups. The
    // second is skipped when the first found nothing, and the German fields are then null too.
    const PlaceNames place = PlaceOfPicture(p.entry, settings).names;
    PlaceSettings german = settings;
    german.names = PlaceMap::Names::kGerman;
    const PlaceNames inGerman =
        place.IsEmpty() ? PlaceNames{} : PlaceOfPicture(p.entry, german).names;
    OrNull(out, "city", place.city);
    OrNull(out, "region", place.region);
    OrNull(out, "country", place.country);
    OrNull(out, "country_code", place.countryCode);
    OrNull(out, "region_de", inGerman.region);
    OrNull(out, "country_de", inGerman.country);
    trip.Add(place, inGerman);
}

// Builds one picture's object and, on the way, adds to `left` and `trip`; calling it twice for a
// picture would count its gaps twice. Fields without a value are written as null rather than
// dropped, so each object has the same keys.
JsonLine PictureObject(const MapPicture& p, const PlaceSettings& places, LeftOut& left,
                       TripPlaces& trip) {
    JsonLine out;
    out.Int("n", p.number)
        .Text("name", EntryFileName(p.entry))
        .TextOrNull("file", Href(!p.file.isEmpty(), QStringLiteral("pictures/") + p.file))
        .TextOrNull("thumb", Href(p.thumb, QStringLiteral("thumbs/") + p.file));
    // A picture that wasn't written counts as notWritten only, not as a missing thumbnail as well.
    if (p.file.isEmpty())
        ++left.notWritten;
    else if (!p.thumb)
        ++left.noThumb;
    const HeldPoint point = HoldPoint(p.entry);
    if (point.time == HeldPoint::kNoTime) ++left.noTime;
    out.TextOrNull("time", UtcTimeOrNone(point.time));
    // Where it was taken: the time there, and the zone.
    if (const std::optional<EntryLocalTime> local = LocalTimeOf(p.entry, std::nullopt))
        out.Text("local_time", IsoLocalText(*local)).Text("zone", local->zone);
    else
        out.Null("local_time").Null("zone");
    PlaceFields(p, places, out, trip);
    if (HasUsablePosition(p.entry)) {
        const std::optional<double> height = PlausibleHeight(point);
        out.StoredReal("lat", point.north)
            .StoredReal("lon", point.east)
            .StoredRealOrNull("ele", height);
        // A missing height is counted only for placed pictures; one without a position adds to
        // noFix or badPosition instead.
        if (!height) ++left.noHeight;
    } else {
        // Only exactly 0/0 means that there was no fix. NaN compares unequal to 0.0, so a NaN
        // coordinate counts as a bad position, as does an unusable pair with a zero in just one of
        // the two.
        const bool fix = !(p.entry.North == 0.0 && p.entry.East == 0.0);
        ++(fix ? left.badPosition : left.noFix);
        out.Null("lat").Null("lon").Null("ele");
    }
    return out;
}

// The lines of the track, each point as [lat, lon, height, time].
JsonArray TrackArray(const HeldTrack& track) {
    JsonArray out;
    const std::vector<HeldPoint>& points = track.Points();
    // A line is a half-open range of indexes into Points(): begin 0 and end 3 give points 0, 1 and
    // 2. Each line becomes an array of its own, so the gaps between lines survive in the output.
    for (const HeldTrack::Line& line : track.Lines()) {
        JsonArray lineOut;
        for (size_t i = line.begin; i < line.end; ++i)
            lineOut.Array(JsonArray()
                              .StoredReal(points[i].north)
                              .StoredReal(points[i].east)
                              .StoredRealOrNull(PlausibleHeight(points[i]))
                              .TextOrNull(UtcTimeOrNone(points[i].time)));
        out.Array(std::move(lineOut));
    }
    return out;
}

// The first and last time of the entries.
void TimeSpan(const std::vector<TocEntry>& entries, JsonLine& out) {
    std::optional<uint32_t> first, last;
    for (const TocEntry& e : entries) {
        const std::optional<uint32_t> t = EntryUtcSeconds(e);
        if (!t) continue;
        // The first time found seeds both ends through value_or. Minimum and maximum are taken
        // because the entries needn't be in order of time: 50, 20, 70 give first 20 and last 70.
        first = std::min(*t, first.value_or(*t));
        last = std::max(*t, last.value_or(*t));
    }
    // With no time in any entry, kNoTime goes in and UtcTimeOrNone turns it into null.
    out.TextOrNull("first", UtcTimeOrNone(first.value_or(HeldPoint::kNoTime)))
        .TextOrNull("last", UtcTimeOrNone(last.value_or(HeldPoint::kNoTime)));
}

}  // namespace

std::vector<TileSource> DefaultTiles() {
    return {
        {QStringLiteral("https://tile.openstreetmap.org/{z}/{x}/{y}.png"), true,
         QStringLiteral("OpenStreetMap"), QStringLiteral("© OpenStreetMap contributors")},
        {QStringLiteral("https://tile.opentopomap.org/{z}/{x}/{y}.png"), false,
         QStringLiteral("OpenTopoMap"),
         QStringLiteral("Map data: © OpenStreetMap contributors, SRTM | Map style: © OpenTopoMap "
                        "(CC-BY-SA)")},
    };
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
            // U+2028 is the bytes E2 80 A8 and U+2029 is E2 80 A9. The lead byte is passed by the
            // loop's own step and the other two here; any other character that begins with E2 is
            // copied as it is.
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
    JsonArray tiles;
    for (const TileSource& t : options.tiles)
        tiles.Object(JsonLine()
                         .Text("url", t.urlTemplate)
                         .Bool("openStreetMap", t.openStreetMap)
                         .Text("name", t.name)
                         .Text("attribution", t.attribution));
    json.Array("tiles", std::move(tiles));
    LeftOut left;
    TripPlaces trip;
    JsonArray list(true);
    // `left` and `trip` are filled here and read further down; "stats" and "leftOut" written
    // before this loop would come out empty.
    for (const MapPicture& p : pictures) list.Object(PictureObject(p, options.places, left, trip));
    json.NewLine().Array("pictures", std::move(list));
    const HeldTrack track = MapTrack(entries);
    const TrackSummary summary = SummarizeTrack(track);
    json.NewLine().Array("track", TrackArray(track));
    JsonLine stats;
    stats.Int("entries", qsizetype(entries.size()));
    TimeSpan(entries, stats);
    // The threshold goes out beside the ascent, so the page can name the value in use without a
    // copy of its own.
    stats.Fixed("distance", summary.distanceMetres, 1)
        .Fixed("ascent", summary.ascentMetres, 1)
        .Fixed("ascentThreshold", kAscentThresholdMetres, 0)
        .Array("cities", std::move(trip.cities))
        .Array("countries", std::move(trip.countries))
        .Array("countries_de", std::move(trip.countriesGerman));
    json.NewLine().Object("stats", std::move(stats));
    json.NewLine().Object("leftOut", JsonLine()
                                         .Int("noFix", left.noFix)
                                         .Int("badPosition", left.badPosition)
                                         .Int("noHeight", left.noHeight)
                                         .Int("noTime", left.noTime)
                                         .Int("notWritten", left.notWritten)
                                         .Int("noThumb", left.noThumb));
    // The text before the JSON is what map_destination.cpp compares, 18 bytes long, to recognise
    // an earlier map. If it changes here alone, folders written from then on are no longer taken
    // for maps of this program. Only the JSON is escaped, not the statement around it.
    return "var GPSCARD_MAP = " + ScriptSafeJson(json.Done()) + ";\n";
}

}  // namespace gpscard
