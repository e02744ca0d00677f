/*
 * Builds the answers the document floors look up instead of working them out: for each table entry
 * its place, both as separate strings and as ready JSON, and its local time where one can be
 * found. ForEachTocEntry supplies the entries in order.
 */
#include "known_local_times.h"

#include "card/card_layout.h"
#include "geo/local_time.h"
#include "geo/place_names.h"
#include "io_floors.h"
#include "platform/core/json_line.h"

namespace gpscard::bench {

std::vector<KnownLocalTime> KnownLocalTimes(const QByteArray& tables) {
    std::vector<KnownLocalTime> times;
    ForEachTocEntry(tables, [&](int32_t, const TocEntry& entry) {
        // Added before anything can return early, so an entry without a local time still takes its
        // place and the index stays entry number less one.
        KnownLocalTime& known = times.emplace_back();
        const PlaceNames place = PlaceOfPicture(entry, PlaceSettings{}).names;
        const auto field = [&](const char* key, const QString& value) {
            // The comma goes in front of each field but the first, so the calls below set the
            // order of the JSON.
            if (!known.placeJson.empty()) known.placeJson += ',';
            known.placeJson += std::string("\"") + key + "\":";
            known.placeJson +=
                value.isEmpty() ? std::string("null") : JsonString(value).toStdString();
        };
        int part = 0;
        for (const QString* value :
             {&place.city, &place.region, &place.country, &place.countryCode})
            known.place[part++] = value->toStdString();
        field("city", place.city);
        field("region", place.region);
        field("country", place.country);
        field("country_code", place.countryCode);
        const std::optional<EntryLocalTime> local = LocalTimeOf(entry, std::nullopt);
        // The place is already filled in here; only `known` stays false and the time strings
        // empty.
        if (!local) return;
        known.known = true;
        known.iso = IsoLocalText(*local).toStdString();
        known.zone = local->zone.toStdString();
        known.offset = local->offset.toStdString();
    });
    return times;
}

}  // namespace gpscard::bench
