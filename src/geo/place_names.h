#pragma once

#include <QString>
#include <optional>

#include "card/card_layout.h"
#include "geo/geotag.h"
#include "geo/place_map.h"

namespace gpscard {

// Where a picture was taken, by name. Each part may be empty: at sea there
// is nothing; beyond the radius of every place of the country, the country
// alone.
struct PlaceNames {
    QString city;
    QString region;  // first-level: state, province, canton ...
    QString country;
    QString countryCode;   // ISO 3166-1 alpha-2, "DE"
    QString countryCode3;  // alpha-3, "DEU"
    bool IsEmpty() const { return country.isEmpty(); }
};

constexpr double kDefaultPlaceRadiusKm = 30;

struct PlaceSettings {
    bool enabled = true;  // false: --no-places
    double radiusKm = kDefaultPlaceRadiusKm;
    PlaceMap::Names names = PlaceMap::Names::kData;
};

// The country whose border holds the position, then the nearest of its
// places within the radius, and that place's region.
PlaceNames PlaceAt(const PlaceMap& map, double latitude, double longitude,
                   const PlaceSettings& settings);

struct PicturePlace {
    PlaceNames names;                   // empty without a position or place data
    std::optional<GeoProblem> problem;  // no_place_data
};
// PlaceAt over the installed map for an entry with a usable position.
PicturePlace PlaceOfPicture(const TocEntry& entry, const PlaceSettings& settings);

// The problem of a missing or damaged place file, told once however many
// pictures lack their place for it.
GeoProblem NoPlaceDataProblem(const PlaceMap& map);

}  // namespace gpscard
