#pragma once

#include <QByteArrayView>
#include <QFile>
#include <QString>

#include "geo/polygon_grid.h"

namespace gpscard {

// The countries' borders and the populated places the program ships
// (data/places.bin, made by tools/make_places_data.cjs). Mapped, not read:
// a lookup touches only the pages it needs.
class PlaceMap {
public:
    enum class Names { kData, kGerman };  // names as the data gives them, or German ones
    static constexpr int kNone = -1;      // no country, no place
    static constexpr int kBroken = -2;    // the file is damaged where the answer lies
    static constexpr int kAnyCountry = -1;

    // A map over the file at `path`; one that can't be opened or makes no
    // sense answers nothing, and Error() says why.
    explicit PlaceMap(const QString& path);
    PlaceMap(const PlaceMap&) = delete;
    PlaceMap& operator=(const PlaceMap&) = delete;

    // The installed file, opened at the first call: $GPSCARD_PLACE_FILE, else
    // share/gpscard/places.bin beside the program's folder, else the
    // installation's data folder, else the source tree's data/.
    static const PlaceMap& Installed();

    bool IsOpen() const { return base_ != nullptr; }
    const QString& Error() const { return error_; }

    // The country whose border holds the position; kNone at sea, outside
    // every country, for a position no globe has and for a closed map.
    int CountryAt(double latitude, double longitude) const;
    // The nearest place of `country` (kAnyCountry: of any) within
    // `radiusKm` of the position; kNone when there is none.
    int NearestPlace(double latitude, double longitude, double radiusKm, int country) const;

    int CountryCount() const { return countryCount_; }
    QByteArrayView CountryCode(int country) const;   // ISO 3166-1 alpha-2, "DE"
    QByteArrayView CountryCode3(int country) const;  // alpha-3, "DEU"
    QByteArrayView CountryName(int country, Names names) const;
    int PlaceCountry(int place) const;
    QByteArrayView PlaceName(int place) const;
    // Empty where the data knows no region of the place.
    QByteArrayView PlaceRegion(int place, Names names) const;

private:
    bool Open(const QString& path);
    QByteArrayView Text(uint32_t offset) const;
    const uchar* Place(int place) const;

    QFile file_;
    const uchar* base_ = nullptr;
    QString error_;
    PolygonGrid grid_;
    int countryCount_ = 0, regionCount_ = 0, placeCount_ = 0, cellsPerDegree_ = 0;
    uint32_t countriesAt_ = 0, regionsAt_ = 0, cellsAt_ = 0, placesAt_ = 0;
    uint32_t stringsAt_ = 0, stringsEnd_ = 0;
};

}  // namespace gpscard
