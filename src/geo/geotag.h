#pragma once

#include <QByteArray>
#include <QString>
#include <QTimeZone>
#include <vector>

#include "card/card_layout.h"

namespace gpscard {

// Why a picture came out without (some of) its tags. The codes are stable
// English words for scripts; the texts are for people.
struct GeoProblem {
    QString code;
    QString text;
};

struct GeotagResult {
    QByteArray bytes;  // the tagged picture, or the input unchanged
    bool tagged = false;
    bool placed = false;  // `placeSegments` went in
    bool hadDateTimeOriginal = false;
    std::vector<GeoProblem> problems;
};

// Writes the entry's position, height, universal date and time into the
// EXIF GPS tags of a JPEG held in memory, replacing any GPS tags it had and
// keeping everything else. The local recording time goes into
// DateTimeOriginal only when the picture has none. A picture that is no
// JPEG, or one the metadata library refuses, comes back unchanged with a
// problem; so does an entry without a usable position.
// `placeSegments` (InsertPlaceSegments' XMP and IPTC segments) go in right
// after a new EXIF block when the picture has no EXIF, XMP nor IPTC of its
// own, in the same copy of the picture.
GeotagResult GeotagJpeg(const QByteArray& jpeg, const TocEntry& entry, const QTimeZone& zone,
                        const QByteArray& placeSegments = {});

// Whether the metadata library reads the JPEG and finds a GPS latitude in
// it: what every picture this program tags must give.
bool ReadsGpsPosition(const QByteArray& jpeg);

// Whether the JPEG carries a DateTimeOriginal already (false for anything
// unreadable).
bool HasDateTimeOriginal(const QByteArray& jpeg);

}  // namespace gpscard
