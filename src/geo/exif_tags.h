#pragma once

#include <QByteArray>
#include <cstdint>
#include <vector>

#include "geo/gps_tags.h"

namespace gpscard {

// The directory a tag sits in: the picture's own (IFD0), the EXIF one or the
// GPS one.
enum class ExifIfd { Image, Photo, Gps };

struct ExifTag {
    uint16_t number = 0;
    ExifIfd ifd = ExifIfd::Image;
};

// The tags the program writes, by the names of the EXIF standard.
namespace exif_tag {
inline constexpr ExifTag kXResolution{0x011A, ExifIfd::Image};
inline constexpr ExifTag kYResolution{0x011B, ExifIfd::Image};
inline constexpr ExifTag kResolutionUnit{0x0128, ExifIfd::Image};
inline constexpr ExifTag kYCbCrPositioning{0x0213, ExifIfd::Image};
inline constexpr ExifTag kExifIfdPointer{0x8769, ExifIfd::Image};
inline constexpr ExifTag kGpsIfdPointer{0x8825, ExifIfd::Image};
inline constexpr ExifTag kExifVersion{0x9000, ExifIfd::Photo};
inline constexpr ExifTag kDateTimeOriginal{0x9003, ExifIfd::Photo};
inline constexpr ExifTag kDateTimeDigitized{0x9004, ExifIfd::Photo};
inline constexpr ExifTag kOffsetTimeOriginal{0x9011, ExifIfd::Photo};
inline constexpr ExifTag kOffsetTimeDigitized{0x9012, ExifIfd::Photo};
inline constexpr ExifTag kComponentsConfiguration{0x9101, ExifIfd::Photo};
inline constexpr ExifTag kFlashpixVersion{0xA000, ExifIfd::Photo};
inline constexpr ExifTag kColorSpace{0xA001, ExifIfd::Photo};
inline constexpr ExifTag kPixelXDimension{0xA002, ExifIfd::Photo};
inline constexpr ExifTag kPixelYDimension{0xA003, ExifIfd::Photo};
inline constexpr ExifTag kGpsVersionId{0x0000, ExifIfd::Gps};
inline constexpr ExifTag kGpsLatitudeRef{0x0001, ExifIfd::Gps};
inline constexpr ExifTag kGpsLatitude{0x0002, ExifIfd::Gps};
inline constexpr ExifTag kGpsLongitudeRef{0x0003, ExifIfd::Gps};
inline constexpr ExifTag kGpsLongitude{0x0004, ExifIfd::Gps};
inline constexpr ExifTag kGpsAltitudeRef{0x0005, ExifIfd::Gps};
inline constexpr ExifTag kGpsAltitude{0x0006, ExifIfd::Gps};
inline constexpr ExifTag kGpsTimeStamp{0x0007, ExifIfd::Gps};
inline constexpr ExifTag kGpsMapDatum{0x0012, ExifIfd::Gps};
inline constexpr ExifTag kGpsDateStamp{0x001D, ExifIfd::Gps};
}  // namespace exif_tag

// One tag with its value, as every EXIF encoder of the program writes it.
struct ExifTagValue {
    enum class Kind {
        Bytes,      // BYTE
        Undefined,  // UNDEFINED
        Ascii,      // ASCII, its closing NUL added by the encoder
        Short,      // one SHORT
        Long,       // one LONG
        Rationals,  // RATIONAL
    };
    ExifTag tag;
    Kind kind = Kind::Bytes;
    QByteArray bytes;     // Bytes, Undefined and Ascii
    uint32_t number = 0;  // Short and Long
    std::vector<URational> rationals;
};

// The tags a reader expects in every EXIF block (IFD0's and the EXIF
// directory's), in tag order, for a picture of that size.
std::vector<ExifTagValue> BaseTagList(int width, int height);
// The local time of the picture and its offset from UTC, in tag order.
std::vector<ExifTagValue> LocalTimeTagList(const LocalTime& local);
// The GPS block for `tags`, in tag order.
std::vector<ExifTagValue> GpsTagList(const GpsTags& tags);

}  // namespace gpscard
