#pragma once

#include <QByteArray>
#include <optional>

#include "geo/place_names.h"

namespace gpscard {

// The picture with the place's XMP (APP1) and IPTC-IIM (APP13) segments
// put in after its leading APP0 and APP1 segments, for a JPEG that has
// neither an XMP nor an APP13 segment: nothing to merge, and no metadata
// library to run. Empty for any other picture, and for one whose segments
// before the scan don't parse.
std::optional<QByteArray> InsertPlaceSegments(const QByteArray& jpeg, const PlaceNames& place);

// Those two segments, one after the other; empty for an empty place.
QByteArray PlaceSegments(const PlaceNames& place);

// A text for an IPTC-IIM field of at most `maxBytes` bytes of UTF-8, cut
// where a character begins.
QByteArray IimText(const QString& text, int maxBytes);

}  // namespace gpscard
