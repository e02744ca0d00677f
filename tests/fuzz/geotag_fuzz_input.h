#pragma once

// A geotag fuzz input: the entry's stored fields, a zone choice, then the
// picture bytes.
//   offset width field
//        0     3 date bytes (day, month, two-digit year)
//        3     3 hour, minute, second
//        6    12 north, east, altitude: Float32 little-endian
//       18     1 zone: 0 UTC, 1 Europe/Berlin, 2 UTC+05:30, else an invalid zone
//       19     - the picture

#include <QByteArray>
#include <QTimeZone>
#include <cstdint>
#include <cstring>

#include "card/card_layout.h"

namespace gpscard::fuzz {

constexpr size_t kGeotagHeaderSize = 19;

struct GeotagFuzzInput {
    TocEntry entry;
    QTimeZone zone;
    QByteArray picture;
};

inline GeotagFuzzInput DecodeGeotagFuzzInput(const uint8_t* data, size_t size) {
    uint8_t header[kGeotagHeaderSize] = {};
    std::memcpy(header, data, size < kGeotagHeaderSize ? size : kGeotagHeaderSize);
    GeotagFuzzInput in;
    in.entry.FolderName = "BILDER";
    in.entry.FileName = "FUZZ";
    in.entry.DateBytes = {header[0], header[1], header[2]};
    in.entry.Hour = header[3];
    in.entry.Minute = header[4];
    in.entry.Second = header[5];
    in.entry.North = ReadFloat32LE(header + 6);
    in.entry.East = ReadFloat32LE(header + 10);
    in.entry.Altitude = ReadFloat32LE(header + 14);
    switch (header[18]) {
        case 0:
            in.zone = QTimeZone::utc();
            break;
        case 1:
            in.zone = QTimeZone("Europe/Berlin");
            break;
        case 2:
            in.zone = QTimeZone(5 * 3600 + 1800);
            break;
        default:
            break;
    }
    if (size > kGeotagHeaderSize)
        in.picture = QByteArray(reinterpret_cast<const char*>(data) + kGeotagHeaderSize,
                                qsizetype(size - kGeotagHeaderSize));
    return in;
}

inline QByteArray EncodeGeotagHeader(const uint8_t date[3], uint8_t hour, uint8_t minute,
                                     uint8_t second, float north, float east, float altitude,
                                     uint8_t zone) {
    QByteArray out(reinterpret_cast<const char*>(date), 3);
    out += char(hour);
    out += char(minute);
    out += char(second);
    for (const float v : {north, east, altitude}) {
        char bytes[4];
        std::memcpy(bytes, &v, 4);  // little-endian machines only, as the card
        out += QByteArray(bytes, 4);
    }
    out += char(zone);
    return out;
}

}  // namespace gpscard::fuzz
