#pragma once

#include <QByteArray>
#include <optional>

#include "geo/gps_tags.h"

namespace gpscard {

// What the segments before a JPEG's scan tell.
struct JpegLayout {
    bool hasExif = false;       // an APP1 segment "Exif\0\0"
    bool hasXmpOrIptc = false;  // an APP1 segment of XMP, or an APP13 (Photoshop's, IPTC's)
    int insertAt = 2;           // after SOI and any APP0 segments
    int width = 0, height = 0;  // from the frame header
};
// Empty when the segments before the scan don't parse as JPEG's do, or
// hold a reserved marker or a second frame header.
std::optional<JpegLayout> ReadJpegLayout(const QByteArray& jpeg);

// A whole new EXIF block as an APP1 segment: the GPS tags, the local time
// when given, and the tags every EXIF block should carry. For pictures that
// have none, so that nothing is merged; the metadata library takes the
// others.
QByteArray NewExifSegment(const GpsTags& tags, const std::optional<LocalTime>& local, int width,
                          int height);

}  // namespace gpscard
