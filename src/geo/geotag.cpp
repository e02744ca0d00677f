#include "geo/geotag.h"

#include <exiv2/exiv2.hpp>
#include <memory>

#include "geo/gps_tags.h"

namespace gpscard {

namespace {

void MuteMetadataLog() {
    // The library writes warnings about odd files to stderr by itself; our
    // callers report problems their own way.
    static const bool muted = [] {
        Exiv2::LogMsg::setLevel(Exiv2::LogMsg::mute);
        return true;
    }();
    (void)muted;
}

Exiv2::URational ToExiv(const URational& r) { return {r.numerator, r.denominator}; }

void SetRationals(Exiv2::ExifData& exif, const char* key, std::initializer_list<URational> values) {
    Exiv2::URationalValue value;
    for (const URational& r : values) value.value_.push_back(ToExiv(r));
    exif[key].setValue(&value);
}

void SetByte(Exiv2::ExifData& exif, const char* key, const char* text) {
    Exiv2::DataValue value(Exiv2::unsignedByte);
    value.read(text);
    exif[key].setValue(&value);
}

void SetShort(Exiv2::ExifData& exif, const char* key, uint16_t number) { exif[key] = number; }

void SetAscii(Exiv2::ExifData& exif, const char* key, const QString& text) {
    Exiv2::AsciiValue value;
    value.read(text.toStdString());  // adds the closing NUL the count includes
    exif[key].setValue(&value);
}

void SetUndefined(Exiv2::ExifData& exif, const char* key, const char* bytes) {
    Exiv2::DataValue value(Exiv2::undefined);
    value.read(bytes);
    exif[key].setValue(&value);
}

void EraseGpsTags(Exiv2::ExifData& exif) {
    for (auto it = exif.begin(); it != exif.end();) {
        if (it->groupName() == "GPSInfo")
            it = exif.erase(it);
        else
            ++it;
    }
}

void WriteCoordinate(Exiv2::ExifData& exif, const char* refKey, const char* key,
                     const Coordinate& c) {
    SetAscii(exif, refKey, QString(QChar(c.ref)));
    SetRationals(exif, key, {c.dms[0], c.dms[1], c.dms[2]});
}

void WriteGpsTags(Exiv2::ExifData& exif, const GpsTags& tags) {
    SetByte(exif, "Exif.GPSInfo.GPSVersionID", "2 3 0 0");
    WriteCoordinate(exif, "Exif.GPSInfo.GPSLatitudeRef", "Exif.GPSInfo.GPSLatitude", tags.latitude);
    WriteCoordinate(exif, "Exif.GPSInfo.GPSLongitudeRef", "Exif.GPSInfo.GPSLongitude",
                    tags.longitude);
    if (tags.altitudeRef) {
        SetByte(exif, "Exif.GPSInfo.GPSAltitudeRef", *tags.altitudeRef ? "1" : "0");
        SetRationals(exif, "Exif.GPSInfo.GPSAltitude", {tags.altitude});
    }
    if (tags.utcTime) {
        const QTime& t = *tags.utcTime;
        SetRationals(exif, "Exif.GPSInfo.GPSTimeStamp",
                     {URational{uint32_t(t.hour()), 1}, URational{uint32_t(t.minute()), 1},
                      URational{uint32_t(t.second()), 1}});
    }
    if (tags.date) SetAscii(exif, "Exif.GPSInfo.GPSDateStamp", tags.date->toString(u"yyyy:MM:dd"));
    SetAscii(exif, "Exif.GPSInfo.GPSMapDatum", QStringLiteral("WGS-84"));
}

// The tags a reader expects in every EXIF block; written only where we make
// the block ourselves.
void WriteBaseTags(Exiv2::ExifData& exif, const Exiv2::Image& image) {
    SetRationals(exif, "Exif.Image.XResolution", {URational{72, 1}});
    SetRationals(exif, "Exif.Image.YResolution", {URational{72, 1}});
    SetShort(exif, "Exif.Image.ResolutionUnit", 2);
    SetShort(exif, "Exif.Image.YCbCrPositioning", 1);
    SetUndefined(exif, "Exif.Photo.ExifVersion", "48 50 51 50");
    SetUndefined(exif, "Exif.Photo.ComponentsConfiguration", "1 2 3 0");
    SetUndefined(exif, "Exif.Photo.FlashpixVersion", "48 49 48 48");
    SetShort(exif, "Exif.Photo.ColorSpace", 1);
    exif["Exif.Photo.PixelXDimension"] = uint32_t(image.pixelWidth());
    exif["Exif.Photo.PixelYDimension"] = uint32_t(image.pixelHeight());
}

void WriteLocalTime(Exiv2::ExifData& exif, const LocalTime& local) {
    const QString text = local.dateTime.toString(u"yyyy:MM:dd HH:mm:ss");
    SetAscii(exif, "Exif.Photo.DateTimeOriginal", text);
    SetAscii(exif, "Exif.Photo.DateTimeDigitized", text);
    SetAscii(exif, "Exif.Photo.OffsetTimeOriginal", local.offset);
    SetAscii(exif, "Exif.Photo.OffsetTimeDigitized", local.offset);
}

bool HasKey(const Exiv2::ExifData& exif, const char* key) {
    return exif.findKey(Exiv2::ExifKey(key)) != exif.end();
}

QByteArray ReadBack(Exiv2::BasicIo& io) {
    io.open();
    const long size = io.size();
    Exiv2::DataBuf buffer = io.read(size);
    io.close();
    return QByteArray(reinterpret_cast<const char*>(buffer.pData_), int(buffer.size_));
}

// The type test itself throws on some short inputs.
bool IsJpeg(const QByteArray& bytes) {
    if (bytes.isEmpty()) return false;
    try {
        return Exiv2::ImageFactory::getType(reinterpret_cast<const Exiv2::byte*>(bytes.constData()),
                                            long(bytes.size())) == Exiv2::ImageType::jpeg;
    } catch (const std::exception&) {
        return false;
    }
}

std::unique_ptr<Exiv2::Image> OpenJpeg(const QByteArray& jpeg) {
    auto image = Exiv2::ImageFactory::open(reinterpret_cast<const Exiv2::byte*>(jpeg.constData()),
                                           long(jpeg.size()));
    image->readMetadata();
    return std::unique_ptr<Exiv2::Image>(image.release());
}

bool ReadsBackTagged(const QByteArray& jpeg) {
    return HasKey(OpenJpeg(jpeg)->exifData(), "Exif.GPSInfo.GPSLatitude");
}

GeotagResult Unchanged(const QByteArray& jpeg, QString code, QString text) {
    GeotagResult result;
    result.bytes = jpeg;
    result.problems.push_back({std::move(code), std::move(text)});
    return result;
}

}  // namespace

GeotagResult GeotagJpeg(const QByteArray& jpeg, const TocEntry& entry, const QTimeZone& zone) {
    MuteMetadataLog();
    const std::optional<GpsTags> tags = ComputeGpsTags(entry);
    if (!tags) return Unchanged(jpeg, "no_position", "no usable position; picture left untagged");
    if (!IsJpeg(jpeg)) return Unchanged(jpeg, "not_jpeg", "not a JPEG; picture left untagged");

    std::vector<GeoProblem> problems;
    if (!tags->date)
        problems.push_back({"bad_date", QStringLiteral("impossible date %1/%2/%3; no date tags")
                                            .arg(entry.DateBytes[0])
                                            .arg(entry.DateBytes[1])
                                            .arg(entry.DateBytes[2])});
    if (!tags->utcTime)
        problems.push_back({"bad_time", QStringLiteral("impossible time %1:%2:%3; no time tags")
                                            .arg(entry.Hour)
                                            .arg(entry.Minute)
                                            .arg(entry.Second)});
    try {
        const auto image = OpenJpeg(jpeg);
        Exiv2::ExifData& exif = image->exifData();
        const bool newBlock = exif.empty();
        GeotagResult result;
        result.hadDateTimeOriginal = HasKey(exif, "Exif.Photo.DateTimeOriginal");
        EraseGpsTags(exif);
        if (newBlock) WriteBaseTags(exif, *image);
        WriteGpsTags(exif, *tags);
        if (!result.hadDateTimeOriginal && tags->date && tags->utcTime) {
            if (auto local = ToLocalTime(*tags->date, *tags->utcTime, zone))
                WriteLocalTime(exif, *local);
        }
        image->writeMetadata();
        result.bytes = ReadBack(image->io());
        // On some damaged pictures the library reports success but leaves
        // the tags out; only a picture that reads back with them counts.
        if (!ReadsBackTagged(result.bytes))
            return Unchanged(
                jpeg, "metadata_refused",
                QStringLiteral("the tags could not be written; picture left untagged"));
        result.tagged = true;
        result.problems = std::move(problems);
        return result;
    } catch (const Exiv2::AnyError& e) {
        return Unchanged(jpeg, "metadata_refused",
                         QStringLiteral("picture left untagged: %1").arg(e.what()));
    } catch (const std::exception& e) {
        return Unchanged(jpeg, "metadata_refused",
                         QStringLiteral("picture left untagged: %1").arg(e.what()));
    }
}

bool HasDateTimeOriginal(const QByteArray& jpeg) {
    MuteMetadataLog();
    if (!IsJpeg(jpeg)) return false;
    try {
        return HasKey(OpenJpeg(jpeg)->exifData(), "Exif.Photo.DateTimeOriginal");
    } catch (const std::exception&) {
        return false;
    }
}

}  // namespace gpscard
