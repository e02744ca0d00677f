/*
 * Lists the EXIF tags to write, with their values, as plain data that no encoder has touched yet.
 * NewExifSegment and the Exiv2 path of GeotagJpeg take the same lists, so a picture gets the same
 * GPS values whichever way it goes. Each value names its directory, which lets BaseTagList mix
 * IFD0's tags with the EXIF directory's. The functions share no state and can be called in any
 * order.
 */
#include "geo/exif_tags.h"

namespace gpscard {

using Kind = ExifTagValue::Kind;
using namespace exif_tag;

namespace {

ExifTagValue Rationals(ExifTag tag, std::vector<URational> values) {
    return {tag, Kind::Rationals, {}, 0, std::move(values)};
}

}  // namespace

std::vector<ExifTagValue> BaseTagList(int width, int height) {
    return {
        Rationals(kXResolution, {URational{72, 1}}),
        Rationals(kYResolution, {URational{72, 1}}),
        {kResolutionUnit, Kind::Short, {}, 2, {}},    // inches
        {kYCbCrPositioning, Kind::Short, {}, 1, {}},  // centred
        {kExifVersion, Kind::Undefined, "0232", 0, {}},
        {kComponentsConfiguration, Kind::Undefined, QByteArray("\1\2\3\0", 4), 0, {}},  // YCbCr
        {kFlashpixVersion, Kind::Undefined, "0100", 0, {}},
        {kColorSpace, Kind::Short, {}, 1, {}},  // sRGB
        {kPixelXDimension, Kind::Long, {}, uint32_t(width), {}},
        {kPixelYDimension, Kind::Long, {}, uint32_t(height), {}},
    };
}

std::vector<ExifTagValue> LocalTimeTagList(const LocalTime& local) {
    // EXIF separates dates with colons: 5 March 2024 at 23:30:07 becomes "2024:03:05 23:30:07", 19
    // characters that count as 20 with the NUL.
    const QByteArray text = local.dateTime.toString(u"yyyy:MM:dd HH:mm:ss").toLatin1();
    const QByteArray offset = local.offset.toLatin1();
    return {
        {kDateTimeOriginal, Kind::Ascii, text, 0, {}},
        {kDateTimeDigitized, Kind::Ascii, text, 0, {}},
        {kOffsetTimeOriginal, Kind::Ascii, offset, 0, {}},
        {kOffsetTimeDigitized, Kind::Ascii, offset, 0, {}},
    };
}

std::vector<ExifTagValue> GpsTagList(const GpsTags& tags) {
    const auto coordinate = [](ExifTag tag, const Coordinate& c) {
        return Rationals(tag, {c.dms[0], c.dms[1], c.dms[2]});
    };
    const auto ascii = [](ExifTag tag, QByteArray text) {
        return ExifTagValue{tag, Kind::Ascii, std::move(text), 0, {}};
    };
    // The length passed with the version bytes keeps their two zeros; without it the array would
    // end at the first NUL.
    std::vector<ExifTagValue> list{
        {kGpsVersionId, Kind::Bytes, QByteArray("\2\3\0\0", 4), 0, {}},  // version 2.3
        ascii(kGpsLatitudeRef, QByteArray(1, tags.latitude.ref)),
        coordinate(kGpsLatitude, tags.latitude),
        ascii(kGpsLongitudeRef, QByteArray(1, tags.longitude.ref)),
        coordinate(kGpsLongitude, tags.longitude),
    };
    // Tests whether a reference is there, not its value: 0, above sea level in EXIF, still writes
    // both tags.
    if (tags.altitudeRef) {
        list.push_back(
            {kGpsAltitudeRef, Kind::Bytes, QByteArray(1, char(*tags.altitudeRef)), 0, {}});
        list.push_back(Rationals(kGpsAltitude, {tags.altitude}));
    }
    // Tested apart from the date, so an impossible date doesn't cost the time tag. 23:30:07
    // becomes 23/1, 30/1, 7/1.
    if (tags.utcTime)
        list.push_back(Rationals(kGpsTimeStamp, {URational{uint32_t(tags.utcTime->hour()), 1},
                                                 URational{uint32_t(tags.utcTime->minute()), 1},
                                                 URational{uint32_t(tags.utcTime->second()), 1}}));
    list.push_back(ascii(kGpsMapDatum, "WGS-84"));
    if (tags.date)
        list.push_back(ascii(kGpsDateStamp, tags.date->toString(u"yyyy:MM:dd").toLatin1()));
    return list;
}

}  // namespace gpscard
