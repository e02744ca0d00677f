#pragma once

#include <QByteArray>
#include <QTimeZone>
#include <optional>

#include "card/card_layout.h"
#include "geo/place_names.h"

namespace gpscard {

// "picture.jpg" → "picture.jpg.xmp", the name photo managers look for.
QString SidecarName(const QString& pictureName);

// An XMP sidecar with the same GPS data the EXIF tags get, and the local
// recording time as DateTimeOriginal when `withDateTimeOriginal` is set,
// and the place's names as the picture's location fields get them
// (WritePlaceTags). Empty for an entry without a usable position.
QByteArray XmpSidecar(const TocEntry& entry, const QTimeZone& zone, bool withDateTimeOriginal,
                      const PlaceNames& place = {});

// `existing` (a sidecar a photo manager wrote: keywords, rating, labels ...)
// with the properties of `ours` (an XmpSidecar) put in, through exiv2's XMP
// support: every GPS property this program writes is taken from `ours`
// (one that `ours` lacks, such as a height, goes), DateTimeOriginal and
// the place's properties only when `ours` has them; everything else stays. Nothing when exiv2 can't
// read `existing` as XMP.
std::optional<QByteArray> MergeXmpSidecar(const QByteArray& existing, const QByteArray& ours);

}  // namespace gpscard
