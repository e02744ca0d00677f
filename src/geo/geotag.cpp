/*
 * Writes an entry's position and time into a JPEG held in memory, and tells whether a JPEG already
 * carries such tags. GeotagJpeg computes the tags first, then takes one of two ways: a picture
 * with a plain layout and no EXIF gets a new segment spliced in, while the others are parsed and
 * rewritten by Exiv2. When tagging fails, the picture comes back as it was, with a problem that
 * says why. The only shared state is the library's log level, which the tagging and checking
 * functions mute before they use the library.
 */
#include "geo/geotag.h"

#include <exiv2/exiv2.hpp>
#include <memory>

#include "geo/exif_block.h"
#include "geo/exif_tags.h"
#include "geo/exiv2_bytes.h"
#include "geo/gps_tags.h"

namespace gpscard {

namespace {

// The static's initializer runs once even when several threads arrive together. The level it sets
// holds for the whole process, not just for this file.
void MuteMetadataLog() {
    // The library writes warnings about odd files to stderr by itself; our
    // callers report problems their own way.
    static const bool muted = [] {
        Exiv2::LogMsg::setLevel(Exiv2::LogMsg::mute);
        return true;
    }();
    (void)muted;
}

// "Image", "Photo" and "GPSInfo" are Exiv2's group names for IFD0, the EXIF directory and the GPS
// directory. They must match, since the same tag number can mean something else in another group.
Exiv2::ExifKey Key(const ExifTag& tag) {
    switch (tag.ifd) {
        case ExifIfd::Image:
            return Exiv2::ExifKey(tag.number, "Image");
        case ExifIfd::Photo:
            return Exiv2::ExifKey(tag.number, "Photo");
        case ExifIfd::Gps:
            break;
    }
    return Exiv2::ExifKey(tag.number, "GPSInfo");
}

std::unique_ptr<Exiv2::Value> Value(const ExifTagValue& v) {
    using Kind = ExifTagValue::Kind;
    const auto data = [&](Exiv2::TypeId type) {
        auto value = std::make_unique<Exiv2::DataValue>(type);
        // The byte order makes no difference to single bytes; the call just asks for one.
        value->read(reinterpret_cast<const Exiv2::byte*>(v.bytes.constData()), long(v.bytes.size()),
                    Exiv2::littleEndian);
        return value;
    };
    switch (v.kind) {
        case Kind::Bytes:
            return data(Exiv2::unsignedByte);
        case Kind::Undefined:
            return data(Exiv2::undefined);
        case Kind::Ascii: {
            auto value = std::make_unique<Exiv2::AsciiValue>();
            value->read(v.bytes.toStdString());  // adds the closing NUL the count includes
            return value;
        }
        case Kind::Short: {
            auto value = std::make_unique<Exiv2::UShortValue>();
            // Only the low 16 bits of the number are kept, so a Short must not exceed 65,535.
            value->value_.push_back(uint16_t(v.number));
            return value;
        }
        case Kind::Long: {
            auto value = std::make_unique<Exiv2::ULongValue>();
            value->value_.push_back(v.number);
            return value;
        }
        case Kind::Rationals:
            break;
    }
    // One value holds all the rationals, and their number becomes the tag's count: three for a
    // latitude, one for an altitude.
    auto value = std::make_unique<Exiv2::URationalValue>();
    for (const URational& r : v.rationals) value->value_.emplace_back(r.numerator, r.denominator);
    return value;
}

// Adds the tag, or replaces its value where the picture has it already.
void Put(Exiv2::ExifData& exif, const ExifTagValue& tag, bool mayExist) {
    const Exiv2::ExifKey key = Key(tag.tag);
    const std::unique_ptr<Exiv2::Value> value = Value(tag);
    // Adding never looks for duplicates, so `mayExist` may be false only where the key is known to
    // be absent; otherwise the block would hold the tag twice. Both calls copy the value, and ours
    // is freed on return.
    if (mayExist) {
        if (const auto it = exif.findKey(key); it != exif.end()) {
            it->setValue(value.get());
            return;
        }
    }
    exif.add(key, value.get());
}

// Removes the whole group, so that no old tag, such as a direction, is left beside a new position.
// Erasing returns the next iterator, hence the step forward only in the other branch.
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
    for (const ExifTagValue& t : GpsTagList(tags)) Put(exif, t, false);
}

// The tags a reader expects in every EXIF block; written only where we make
// the block ourselves.
void WriteBaseTags(Exiv2::ExifData& exif, const Exiv2::Image& image) {
    // The image must have been read already: its pixel size isn't known before readMetadata.
    for (const ExifTagValue& t : BaseTagList(image.pixelWidth(), image.pixelHeight()))
        Put(exif, t, false);
}

// Into a block without DateTimeOriginal; the other three may be there.
void WriteLocalTime(Exiv2::ExifData& exif, const LocalTime& local) {
    // Replacing the digitized time and the offsets where they exist makes all four tags tell the
    // same moment.
    for (const ExifTagValue& t : LocalTimeTagList(local))
        Put(exif, t, t.tag.number != exif_tag::kDateTimeOriginal.number);
}

bool HasKey(const Exiv2::ExifData& exif, const ExifTag& tag) {
    return exif.findKey(Key(tag)) != exif.end();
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

// The image may read straight from the bytes of `jpeg`, which must therefore outlive it. Exiv2
// throws on data it cannot parse, so callers need a try block around this.
std::unique_ptr<Exiv2::Image> OpenJpeg(const QByteArray& jpeg) {
    auto image = Exiv2::ImageFactory::open(reinterpret_cast<const Exiv2::byte*>(jpeg.constData()),
                                           long(jpeg.size()));
    image->readMetadata();
    return std::unique_ptr<Exiv2::Image>(image.release());
}

// Latitude stands for the whole block, as GpsTagList writes it for every position. The temporary
// image lives until the end of the full expression, long enough for the search in its tags.
bool ReadsBackTagged(const QByteArray& jpeg) {
    return HasKey(OpenJpeg(jpeg)->exifData(), exif_tag::kGpsLatitude);
}

// Carries this one problem alone; notes on the date or time gathered before it are not passed on.
GeotagResult Unchanged(const QByteArray& jpeg, QString code, QString text) {
    GeotagResult result;
    result.bytes = jpeg;
    result.problems.push_back({std::move(code), std::move(text)});
    return result;
}

}  // namespace

GeotagResult GeotagJpeg(const QByteArray& jpeg, const TocEntry& entry, const QTimeZone& zone,
                        const QByteArray& placeSegments) {
    MuteMetadataLog();
    // Only the position is indispensable. An impossible date or time costs its own tags and adds a
    // problem, but the picture is still tagged.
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
        // Needs both, because the zone can move the date as well: 23:30 UTC on 5 March is 00:30 on
        // 6 March at +01:00.
        if (tags->date && tags->utcTime) local = ToLocalTime(*tags->date, *tags->utcTime, zone);
        const QByteArray segment = NewExifSegment(*tags, local, layout->width, layout->height);
        const QByteArrayView whole(jpeg);
        GeotagResult result;
        // The caller's segments go in only beside a new EXIF block, and only where the picture has
        // no XMP or APP13 of its own, which they could duplicate or contradict.
        result.placed = !placeSegments.isEmpty() && !layout->hasXmpOrIptc;
        const QByteArrayView place =
            result.placed ? QByteArrayView(placeSegments) : QByteArrayView();
        result.bytes.reserve(jpeg.size() + segment.size() + place.size());
        // With SOI and a JFIF segment of 18 bytes, `insertAt` is 20: the first 20 bytes, the new
        // segments, then everything from byte 20 on, copied unchanged.
        result.bytes.append(whole.first(layout->insertAt))
            .append(segment)
            .append(place)
            .append(whole.sliced(layout->insertAt));
        result.tagged = true;
        result.problems = std::move(problems);
        return result;
    }
    try {
        const auto image = OpenJpeg(jpeg);
        Exiv2::ExifData& exif = image->exifData();
        // Must be asked before the GPS tags are erased: a block that held nothing else would look
        // new afterwards and get the base tags too.
        const bool newBlock = exif.empty();
        GeotagResult result;
        // Remembered before anything is written. A time the picture already has is kept, and then
        // none of the local time tags is touched.
        result.hadDateTimeOriginal = HasKey(exif, exif_tag::kDateTimeOriginal);
        // Has to come before WriteGpsTags, which adds without looking for existing tags.
        EraseGpsTags(exif);
        if (newBlock) WriteBaseTags(exif, *image);
        WriteGpsTags(exif, *tags);
        if (!result.hadDateTimeOriginal && tags->date && tags->utcTime) {
            if (auto local = ToLocalTime(*tags->date, *tags->utcTime, zone))
                WriteLocalTime(exif, *local);
        }
        // Writes into the image's own memory, not into `jpeg`, which stays intact for the refusals
        // below.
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

QByteArray ReadBack(Exiv2::BasicIo& io) {
    // Opening puts the read position back at the start; after a write it may stand elsewhere.
    io.open();
    const long size = io.size();
    Exiv2::DataBuf buffer = io.read(size);
    io.close();
    // Copies the bytes, since the buffer frees its own on return.
    return QByteArray(reinterpret_cast<const char*>(buffer.pData_), int(buffer.size_));
}

// Checks that the latitude tag is present, not that its value makes sense. A picture that cannot
// be parsed counts as having none.
bool ReadsGpsPosition(const QByteArray& jpeg) {
    MuteMetadataLog();
    if (!IsJpeg(jpeg)) return false;
    try {
        return ReadsBackTagged(jpeg);
    } catch (const std::exception&) {
        return false;
    }
}

// False can mean either that the tag is absent or that the picture could not be read.
bool HasDateTimeOriginal(const QByteArray& jpeg) {
    MuteMetadataLog();
    if (!IsJpeg(jpeg)) return false;
    try {
        return HasKey(OpenJpeg(jpeg)->exifData(), exif_tag::kDateTimeOriginal);
    } catch (const std::exception&) {
        return false;
    }
}

}  // namespace gpscard
