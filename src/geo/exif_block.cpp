#include "geo/exif_block.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "geo/exif_tags.h"
#include "pictures/jpeg_walker.h"

namespace gpscard {

namespace {

// What an APP1 segment of EXIF begins with.
constexpr char kExifHeader[] = {'E', 'x', 'i', 'f', 0, 0};

// The segments the metadata library steps over as such. Others (the
// reserved codes, DNL, DHP, EXP, JPGn and the standalone markers) leave the
// picture to the library, which writes it as it reads it, or refuses it.
bool LibraryStepsOver(uint8_t marker) {
    using namespace jpeg_marker;
    // SOF0 to SOF15 with DHT, JPG and DAC among them.
    return (marker >= kSof0 && marker <= kSof15) || marker == kDqt || marker == kDri ||
           IsApp(marker) || marker == kCom;
}

bool IsExif(const JpegSegment& segment) {
    return segment.marker == jpeg_marker::kApp1 && segment.body.size() >= sizeof kExifHeader &&
           std::memcmp(segment.body.data(), kExifHeader, sizeof kExifHeader) == 0;
}

bool IsXmpOrIptc(const JpegSegment& segment) {
    static constexpr char kXmp[] = "http://ns.adobe.com/xap/1.0/";
    return segment.marker == jpeg_marker::kApp13 ||
           (segment.marker == jpeg_marker::kApp1 && segment.body.size() >= sizeof kXmp &&
            std::memcmp(segment.body.data(), kXmp, sizeof kXmp) == 0);
}

}  // namespace

std::optional<JpegLayout> ReadJpegLayout(const QByteArray& jpeg) {
    JpegWalker walker({reinterpret_cast<const uint8_t*>(jpeg.constData()), size_t(jpeg.size())});
    const std::optional<JpegSegment> start = walker.Next();
    if (!start || start->offset != 0 || start->marker != jpeg_marker::kSoi) return std::nullopt;
    JpegLayout layout;
    bool leadingApp0 = true;
    while (const std::optional<JpegSegment> segment = walker.Next()) {
        if (segment->marker == jpeg_marker::kSos)
            return layout.width > 0 ? std::optional(layout) : std::nullopt;
        if (!LibraryStepsOver(segment->marker)) return std::nullopt;
        if (IsExif(*segment)) layout.hasExif = true;
        if (IsXmpOrIptc(*segment)) layout.hasXmpOrIptc = true;
        // One frame header only: a second makes readers disagree.
        if (jpeg_marker::IsFrameHeader(segment->marker) && layout.width > 0) return std::nullopt;
        if (const std::optional<JpegFrameSize> frame = FrameSize(*segment)) {
            layout.width = frame->width;
            layout.height = frame->height;
        }
        if (leadingApp0 && segment->marker == jpeg_marker::kApp0)
            layout.insertAt = int(segment->end());
        else
            leadingApp0 = false;
    }
    return std::nullopt;
}

namespace {

// The type numbers of the TIFF format, written to the file as they are.
enum Type : uint16_t {
    kByte = 1,
    kAscii = 2,
    kShort = 3,
    kLong = 4,
    kRational = 5,
    kUndefined = 7
};

// The count is in units of the type, not bytes: three rationals have count 3 and a value of 24
// bytes.
struct Entry {
    uint16_t tag;
    Type type;
    uint32_t count;
    QByteArray value;  // little-endian
};

// Low byte first, as the "II" mark in the TIFF header promises, whatever the byte order of the
// machine.
void Put16(QByteArray& out, uint16_t v) {
    const char bytes[] = {char(v & 0xFF), char(v >> 8)};
    out.append(bytes, 2);
}
void Put32(QByteArray& out, uint32_t v) {
    const char bytes[] = {char(v & 0xFF), char((v >> 8) & 0xFF), char((v >> 16) & 0xFF),
                          char(v >> 24)};
    out.append(bytes, 4);
}

Entry Long(uint16_t tag, uint32_t v) {
    Entry e{tag, kLong, 1, {}};
    Put32(e.value, v);
    return e;
}

Entry ToEntry(const ExifTagValue& v) {
    using Kind = ExifTagValue::Kind;
    const uint16_t tag = v.tag.number;
    switch (v.kind) {
        case Kind::Bytes:
            return {tag, kByte, uint32_t(v.bytes.size()), v.bytes};
        case Kind::Undefined:
            return {tag, kUndefined, uint32_t(v.bytes.size()), v.bytes};
        case Kind::Ascii:
            return {tag, kAscii, uint32_t(v.bytes.size() + 1), v.bytes + '\0'};
        case Kind::Short: {
            Entry e{tag, kShort, 1, {}};
            Put16(e.value, uint16_t(v.number));
            return e;
        }
        case Kind::Long:
            return Long(tag, v.number);
        case Kind::Rationals: {
            Entry e{tag, kRational, uint32_t(v.rationals.size()), {}};
            e.value.reserve(qsizetype(8 * v.rationals.size()));
            for (const URational& r : v.rationals) {
                Put32(e.value, r.numerator);
                Put32(e.value, r.denominator);
            }
            return e;
        }
    }
    return {};
}

// The entries of one directory, in tag order.
std::vector<Entry> Entries(ExifIfd ifd, std::initializer_list<std::vector<ExifTagValue>> lists) {
    std::vector<const ExifTagValue*> values;
    for (const std::vector<ExifTagValue>& list : lists)
        for (const ExifTagValue& v : list)
            if (v.tag.ifd == ifd) values.push_back(&v);
    std::stable_sort(values.begin(), values.end(),
                     [](const auto* x, const auto* y) { return x->tag.number < y->tag.number; });
    std::vector<Entry> entries;
    for (const ExifTagValue* v : values) entries.push_back(ToEntry(*v));
    return entries;
}

// Values longer than an entry's four bytes lie after the IFD, each padded
// to an even length so that offsets stay even.
uint32_t PaddedSize(const QByteArray& value) { return (uint32_t(value.size()) + 1) & ~1u; }

// The bytes an IFD takes with the values that don't fit in its entries.
uint32_t IfdSize(const std::vector<Entry>& entries) {
    // Two bytes for the number of entries, twelve for each entry and four for the offset of the
    // next IFD.
    uint32_t size = 2 + 12 * uint32_t(entries.size()) + 4;
    for (const Entry& e : entries)
        if (e.value.size() > 4) size += PaddedSize(e.value);
    return size;
}

// Appends an IFD and its long values, placed at `start` (offsets count from
// the TIFF header). Entries are in tag order.
void AppendIfd(QByteArray& out, const std::vector<Entry>& entries, uint32_t start) {
    Put16(out, uint16_t(entries.size()));
    // The first long value lies right behind the fixed part, whose size is computed as in IfdSize.
    uint32_t valueAt = start + 2 + 12 * uint32_t(entries.size()) + 4;
    for (const Entry& e : entries) {
        Put16(out, e.tag);
        Put16(out, e.type);
        Put32(out, e.count);
        // A short value sits in the entry itself, at the front of the four bytes, with zeros
        // behind it.
        if (e.value.size() <= 4) {
            out.append(e.value);
            out.append(4 - e.value.size(), '\0');
        } else {
            Put32(out, valueAt);
            valueAt += PaddedSize(e.value);
        }
    }
    // A zero offset says that no further IFD is chained to this one.
    Put32(out, 0);
    // The long values follow in the order, and with the padding, that valueAt assumed above; a
    // change to one loop needs the same change in the other.
    for (const Entry& e : entries) {
        if (e.value.size() <= 4) continue;
        out.append(e.value);
        if (e.value.size() % 2) out.append('\0');
    }
}

}  // namespace

QByteArray NewExifSegment(const GpsTags& tags, const std::optional<LocalTime>& local, int width,
                          int height) {
    using namespace exif_tag;
    const std::vector<ExifTagValue> base = BaseTagList(width, height);
    const std::vector<ExifTagValue> time =
        local ? LocalTimeTagList(*local) : std::vector<ExifTagValue>{};
    const std::vector<Entry> gps = Entries(ExifIfd::Gps, {GpsTagList(tags)});
    const std::vector<Entry> exif = Entries(ExifIfd::Photo, {base, time});
    // IFD0 first, ending with the pointers to the other two: two entries
    // more, whose values fit in them.
    std::vector<Entry> ifd0 = Entries(ExifIfd::Image, {base});
    const uint32_t exifStart = 8 + IfdSize(ifd0) + 2 * 12;
    const uint32_t gpsStart = exifStart + IfdSize(exif);
    ifd0.push_back(Long(kExifIfdPointer.number, exifStart));
    ifd0.push_back(Long(kGpsIfdPointer.number, gpsStart));
    const uint32_t tiffSize = gpsStart + IfdSize(gps);

    const int length = 2 + 6 + int(tiffSize);
    QByteArray segment;
    segment.reserve(2 + length);
    segment.append(char(jpeg_marker::kFill)).append(char(jpeg_marker::kApp1));
    segment.append(char(length >> 8));
    segment.append(char(length & 0xFF));
    segment.append(kExifHeader, sizeof kExifHeader);
    segment.append("II*\0\x08\0\0\0", 8);
    AppendIfd(segment, ifd0, 8);
    AppendIfd(segment, exif, exifStart);
    AppendIfd(segment, gps, gpsStart);
    return segment;
}

}  // namespace gpscard
