#pragma once

#include <QByteArray>
#include <QTimeZone>

#include "card/card_layout.h"

namespace gpscard {

// "picture.jpg" → "picture.jpg.xmp", the name photo managers look for.
QString SidecarName(const QString& pictureName);

// An XMP sidecar with the same GPS data the EXIF tags get, and the local
// recording time as DateTimeOriginal when `withDateTimeOriginal` is set.
// Empty for an entry without a usable position.
QByteArray XmpSidecar(const TocEntry& entry, const QTimeZone& zone, bool withDateTimeOriginal);

}  // namespace gpscard
