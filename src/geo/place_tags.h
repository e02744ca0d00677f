#pragma once

#include <QByteArray>
#include <optional>

#include "geo/place_names.h"

namespace gpscard {

// The picture (a JPEG in memory) with the place's names in the location
// fields photo managers read: XMP photoshop:City, photoshop:State,
// photoshop:Country and Iptc4xmpCore:CountryCode (alpha-2), and IPTC-IIM
// City, Province-State, Country-PrimaryLocationCode (alpha-3) and
// Country-PrimaryLocationName, in UTF-8. A picture that has any of these
// fields keeps its own unless `replace`. Nothing when the metadata library
// refuses the picture; the picture unchanged for an empty place.
std::optional<QByteArray> WritePlaceTags(const QByteArray& jpeg, const PlaceNames& place,
                                         bool replace);

// The XMP properties of the place as rdf:Description attributes, one a
// line, with their namespaces' declarations first; empty for an empty place.
QByteArray PlaceXmpAttributes(const PlaceNames& place);

// Whether an XMP key is one of the place's (Xmp.photoshop.City ...).
bool IsPlaceXmpKey(const char* key);

}  // namespace gpscard
