#include "geo/geotag.h"

#include <exiv2/exiv2.hpp>
#include <memory>

#include "geo/exif_block.h"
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

// Tags by number, as the block stores them.
struct Tag {
    uint16_t number;
    const char* group;
};
constexpr Tag kGpsLatitude{0x0002, "GPSInfo"}, kXResolution{0x011a, "Image"},
    kYResolution{0x011b, "Image"}, kResolutionUnit{0x0128, "Image"},
    kYCbCrPositioning{0x0213, "Image"}, kExifVersion{0x9000, "Photo"},
    kDateTimeOriginal{0x9003, "Photo"}, kDateTimeDigitized{0x9004, "Photo"},
    kOffsetTimeOriginal{0x9011, "Photo"}, kOffsetTimeDigitized{0x9012, "Photo"},
    kComponentsConfiguration{0x9101, "Photo"}, kFlashpixVersion{0xa000, "Photo"},
    kColorSpace{0xa001, "Photo"}, kPixelXDimension{0xa002, "Photo"},
    kPixelYDimension{0xa003, "Photo"};

// Adds the tag, or replaces its value where the picture has it already.
void Put(Exiv2::ExifData& exif, const Tag& tag, const Exiv2::Value& value, bool mayExist) {
    const Exiv2::ExifKey key(tag.number, tag.group);
    if (mayExist) {
        if (const auto it = exif.findKey(key); it != exif.end()) {
            it->setValue(&value);
            return;
        }
    }
    exif.add(key, &value);
}

void PutRationals(Exiv2::ExifData& exif, const Tag& tag, std::initializer_list<URational> values) {
    Exiv2::URationalValue value;
    for (const URational& r : values) value.value_.emplace_back(r.numerator, r.denominator);
    Put(exif, tag, value, false);
}

void PutData(Exiv2::ExifData& exif, const Tag& tag, Exiv2::TypeId type, const char* bytes) {
    Exiv2::DataValue value(type);
    value.read(bytes);
    Put(exif, tag, value, false);
}

void PutShort(Exiv2::ExifData& exif, const Tag& tag, uint16_t number) {
    Exiv2::UShortValue value;
    value.value_.push_back(number);
    Put(exif, tag, value, false);
}

void PutLong(Exiv2::ExifData& exif, const Tag& tag, uint32_t number) {
    Exiv2::ULongValue value;
    value.value_.push_back(number);
    Put(exif, tag, value, false);
}

void PutAscii(Exiv2::ExifData& exif, const Tag& tag, const QString& text, bool mayExist = false) {
    Exiv2::AsciiValue value;
    value.read(text.toStdString());  // adds the closing NUL the count includes
    Put(exif, tag, value, mayExist);
}

void EraseGpsTags(Exiv2::ExifData& exif) {
    for (auto it = exif.begin(); it != exif.end();) {
        if (it->groupName() == "GPSInfo")
            it = exif.erase(it);
        else
            ++it;
    }
}

// Into a block without GPS tags.
void WriteGpsTags(Exiv2::ExifData& exif, const GpsTags& tags) {
    for (const GpsTagValue& t : GpsTagList(tags)) {
        const Tag tag{t.tag, "GPSInfo"};
        switch (t.kind) {
            case GpsTagValue::Kind::Bytes: {
                Exiv2::DataValue value(Exiv2::unsignedByte);
                value.read(reinterpret_cast<const Exiv2::byte*>(t.bytes.constData()),
                           long(t.bytes.size()), Exiv2::littleEndian);
                Put(exif, tag, value, false);
                break;
            }
            case GpsTagValue::Kind::Ascii:
                PutAscii(exif, tag, QString::fromLatin1(t.bytes));
                break;
            case GpsTagValue::Kind::Rationals: {
                Exiv2::URationalValue value;
                for (const URational& r : t.rationals)
                    value.value_.emplace_back(r.numerator, r.denominator);
                Put(exif, tag, value, false);
                break;
            }
        }
    }
}

// The tags a reader expects in every EXIF block; written only where we make
// the block ourselves.
void WriteBaseTags(Exiv2::ExifData& exif, const Exiv2::Image& image) {
    PutRationals(exif, kXResolution, {URational{72, 1}});
    PutRationals(exif, kYResolution, {URational{72, 1}});
    PutShort(exif, kResolutionUnit, 2);
    PutShort(exif, kYCbCrPositioning, 1);
    PutData(exif, kExifVersion, Exiv2::undefined, "48 50 51 50");
    PutData(exif, kComponentsConfiguration, Exiv2::undefined, "1 2 3 0");
    PutData(exif, kFlashpixVersion, Exiv2::undefined, "48 49 48 48");
    PutShort(exif, kColorSpace, 1);
    PutLong(exif, kPixelXDimension, uint32_t(image.pixelWidth()));
    PutLong(exif, kPixelYDimension, uint32_t(image.pixelHeight()));
}

// Into a block without DateTimeOriginal; the other three may be there.
void WriteLocalTime(Exiv2::ExifData& exif, const LocalTime& local) {
    const QString text = local.dateTime.toString(u"yyyy:MM:dd HH:mm:ss");
    PutAscii(exif, kDateTimeOriginal, text);
    PutAscii(exif, kDateTimeDigitized, text, true);
    PutAscii(exif, kOffsetTimeOriginal, local.offset, true);
    PutAscii(exif, kOffsetTimeDigitized, local.offset, true);
}

bool HasKey(const Exiv2::ExifData& exif, const Tag& tag) {
    return exif.findKey(Exiv2::ExifKey(tag.number, tag.group)) != exif.end();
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
    return HasKey(OpenJpeg(jpeg)->exifData(), kGpsLatitude);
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
    // A picture without EXIF gets a block made here: nothing to merge, and
    // the library's encoder costs more than copying the picture does. Only
    // segments the library steps over as the layout does come this way
    // (ReadJpegLayout); the geotag fuzz target checks that the library
    // reads every picture tagged here.
    if (const std::optional<JpegLayout> layout = ReadJpegLayout(jpeg); layout && !layout->hasExif) {
        std::optional<LocalTime> local;
        if (tags->date && tags->utcTime) local = ToLocalTime(*tags->date, *tags->utcTime, zone);
        const QByteArray segment = NewExifSegment(*tags, local, layout->width, layout->height);
        const QByteArrayView whole(jpeg);
        GeotagResult result;
        result.bytes.reserve(jpeg.size() + segment.size());
        result.bytes.append(whole.first(layout->insertAt))
            .append(segment)
            .append(whole.sliced(layout->insertAt));
        result.tagged = true;
        result.problems = std::move(problems);
        return result;
    }
    try {
        const auto image = OpenJpeg(jpeg);
        Exiv2::ExifData& exif = image->exifData();
        const bool newBlock = exif.empty();
        GeotagResult result;
        result.hadDateTimeOriginal = HasKey(exif, kDateTimeOriginal);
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
    } catch (const std::exception& e) {  // the library's errors among them
        return Unchanged(jpeg, "metadata_refused",
                         QStringLiteral("picture left untagged: %1").arg(e.what()));
    }
}

bool ReadsGpsPosition(const QByteArray& jpeg) {
    MuteMetadataLog();
    if (!IsJpeg(jpeg)) return false;
    try {
        return ReadsBackTagged(jpeg);
    } catch (const std::exception&) {
        return false;
    }
}

bool HasDateTimeOriginal(const QByteArray& jpeg) {
    MuteMetadataLog();
    if (!IsJpeg(jpeg)) return false;
    try {
        return HasKey(OpenJpeg(jpeg)->exifData(), kDateTimeOriginal);
    } catch (const std::exception&) {
        return false;
    }
}

}  // namespace gpscard
