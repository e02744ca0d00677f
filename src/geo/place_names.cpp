/*
 * Turns a position into names with two lookups in a PlaceMap: the border grid settles the country,
 * and a search limited to that country gives city and region. PlaceOfPicture runs this for a card
 * entry over the installed map, and hands on a problem in place of names when that map isn't open.
 */
#include "geo/place_names.h"

#include "geo/gps_tags.h"

namespace gpscard {

namespace {

QString Utf8(QByteArrayView text) { return QString::fromUtf8(text); }

}  // namespace

PlaceNames PlaceAt(const PlaceMap& map, double latitude, double longitude,
                   const PlaceSettings& settings) {
    PlaceNames out;
    if (!settings.enabled) return out;
    const int country = map.CountryAt(latitude, longitude);
    // Both kNone and kBroken are negative, so a damaged border grid gives empty names just as the
    // sea does.
    if (country < 0) return out;
    out.country = Utf8(map.CountryName(country, settings.names));
    out.countryCode = Utf8(map.CountryCode(country));
    out.countryCode3 = Utf8(map.CountryCode3(country));
    const int place = map.NearestPlace(latitude, longitude, settings.radiusKm, country);
    if (place >= 0 && map.PlaceCountry(place) == country) {
        out.city = Utf8(map.PlaceName(place));
        out.region = Utf8(map.PlaceRegion(place, settings.names));
    }
    return out;
}

GeoProblem NoPlaceDataProblem(const PlaceMap& map) {
    return GeoProblem{QStringLiteral("no_place_data"),
                      QStringLiteral("no place names (%1)").arg(map.Error())};
}

PicturePlace PlaceOfPicture(const TocEntry& entry, const PlaceSettings& settings) {
    PicturePlace out;
    if (!settings.enabled || !HasUsablePosition(entry)) return out;
    const PlaceMap& map = PlaceMap::Installed();
    if (!map.IsOpen()) {
        out.problem = NoPlaceDataProblem(map);
        return out;
    }
    out.names = PlaceAt(map, entry.North, entry.East, settings);
    return out;
}

}  // namespace gpscard
