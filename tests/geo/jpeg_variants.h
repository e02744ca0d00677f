#pragma once

// JPEGs as cameras and other programs write them, and as they reach us cut
// off or with bytes after their end.

#include <exiv2/exiv2.hpp>
#include <functional>

#include "geo_tools.h"

namespace gpscard::testing {

inline QByteArray WithoutApp0(const QByteArray& jpeg) {
    // SOI, then the APP0 segment: marker and a big-endian length.
    const int length = (uint8_t(jpeg[4]) << 8) | uint8_t(jpeg[5]);
    return jpeg.left(2) + jpeg.mid(4 + length);
}

// After the APP0 segment, an EXIF block that holds no tag at all: the
// library finds no EXIF to keep and the block is made anew.
inline QByteArray WithEmptyExif(const QByteArray& jpeg) {
    const int app0 = 4 + ((uint8_t(jpeg[4]) << 8) | uint8_t(jpeg[5]));
    const QByteArray segment(
        "\xff\xe1\x00\x16"
        "Exif\0\0"
        "II*\0\x08\0\0\0"
        "\0\0\0\0\0\0",
        24);
    return jpeg.left(app0) + segment + jpeg.mid(app0);
}

inline constexpr char kOldDateTime[] = "2001:02:03 04:05:06";

// A camera's picture: EXIF with a maker note, a thumbnail, its own
// DateTimeOriginal and stale GPS tags.
inline QByteArray CameraJpeg(const QByteArray& thumbnail) {
    const QByteArray plain = MakeJpeg(48, 32);
    auto image = Exiv2::ImageFactory::open(reinterpret_cast<const Exiv2::byte*>(plain.constData()),
                                           long(plain.size()));
    image->readMetadata();
    Exiv2::ExifData& exif = image->exifData();
    exif["Exif.Image.Make"] = std::string("Testcam");
    exif["Exif.Image.Model"] = std::string("T1");
    exif["Exif.Image.XResolution"] = Exiv2::URational(300, 1);
    exif["Exif.Image.YResolution"] = Exiv2::URational(300, 1);
    exif["Exif.Image.ResolutionUnit"] = uint16_t(2);
    exif["Exif.Image.YCbCrPositioning"] = uint16_t(1);
    Exiv2::DataValue version(Exiv2::undefined);
    version.read("48 50 51 48");
    exif["Exif.Photo.ExifVersion"].setValue(&version);
    Exiv2::DataValue note(Exiv2::undefined);
    note.read("1 2 3 4 5 6 7 8 9 10 11 12");
    exif["Exif.Photo.MakerNote"].setValue(&note);
    exif["Exif.Photo.DateTimeOriginal"] = std::string(kOldDateTime);
    exif["Exif.GPSInfo.GPSLatitude"] = std::string("1/1 2/1 3/1");
    exif["Exif.GPSInfo.GPSSatellites"] = std::string("7");
    Exiv2::ExifThumb(exif).setJpegThumbnail(
        reinterpret_cast<const Exiv2::byte*>(thumbnail.constData()), long(thumbnail.size()));
    image->writeMetadata();
    Exiv2::BasicIo& io = image->io();
    io.open();
    Exiv2::DataBuf buffer = io.read(io.size());
    io.close();
    return QByteArray(reinterpret_cast<const char*>(buffer.pData_), int(buffer.size_));
}

struct Variant {
    const char* name;
    std::function<QByteArray(const QByteArray& thumbnail)> make;
    bool hasThumbnail;
    const char* validation;  // what the validator says, or nullptr: anything but an error
    int trailingZeros = 0;
    bool cut = false;  // ends inside its scan, before EOI
};

inline const Variant kVariants[] = {
    {"NoExif", [](const QByteArray&) { return WithoutApp0(MakeJpeg(40, 30)); }, false, "OK"},
    {"App0Only", [](const QByteArray&) { return MakeJpeg(40, 30); }, false, "OK"},
    {"EmptyExif", [](const QByteArray&) { return WithEmptyExif(MakeJpeg(40, 30)); }, false, "OK"},
    {"CameraExif", [](const QByteArray& thumb) { return CameraJpeg(thumb); }, true, nullptr},
    {"Progressive", [](const QByteArray&) { return MakeJpeg(40, 30, true); }, false, "OK"},
    {"TruncatedScan",
     [](const QByteArray&) {
         const QByteArray whole = MakeJpeg(64, 48);
         return whole.left(whole.size() * 7 / 10);
     },
     false, "1 Warning JPEG format error", 0, true},
    {"TrailingBytes", [](const QByteArray&) { return MakeJpeg(40, 30) + QByteArray(700, '\0'); },
     false, "OK", 700},
};

inline void PrintTo(const Variant& v, std::ostream* os) { *os << v.name; }

}  // namespace gpscard::testing
