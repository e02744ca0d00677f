#include "geo/exif_block.h"

#include <cstring>
#include <vector>

#include "pictures/jpeg_walker.h"

namespace gpscard {

namespace {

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
    static constexpr char kExifHeader[] = {'E', 'x', 'i', 'f', 0, 0};
    return segment.marker == jpeg_marker::kApp1 && segment.body.size() >= sizeof kExifHeader &&
           std::memcmp(segment.body.data(), kExifHeader, sizeof kExifHeader) == 0;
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

enum Type : uint16_t {
    kByte = 1,
    kAscii = 2,
    kShort = 3,
    kLong = 4,
    kRational = 5,
    kUndefined = 7
};

struct Entry {
    uint16_t tag;
    Type type;
    uint32_t count;
    QByteArray value;  // little-endian
};

void Put16(QByteArray& out, uint16_t v) {
    const char bytes[] = {char(v & 0xFF), char(v >> 8)};
    out.append(bytes, 2);
}
void Put32(QByteArray& out, uint32_t v) {
    const char bytes[] = {char(v & 0xFF), char((v >> 8) & 0xFF), char((v >> 16) & 0xFF),
                          char(v >> 24)};
    out.append(bytes, 4);
}

Entry Ascii(uint16_t tag, const QByteArray& text) {
    return {tag, kAscii, uint32_t(text.size() + 1), text + '\0'};
}
Entry Short(uint16_t tag, uint16_t v) {
    Entry e{tag, kShort, 1, {}};
    Put16(e.value, v);
    return e;
}
Entry Long(uint16_t tag, uint32_t v) {
    Entry e{tag, kLong, 1, {}};
    Put32(e.value, v);
    return e;
}
Entry Bytes(uint16_t tag, Type type, const QByteArray& bytes) {
    return {tag, type, uint32_t(bytes.size()), bytes};
}
Entry Rationals(uint16_t tag, const std::vector<URational>& values) {
    Entry e{tag, kRational, uint32_t(values.size()), {}};
    e.value.reserve(qsizetype(8 * values.size()));
    for (const URational& r : values) {
        Put32(e.value, r.numerator);
        Put32(e.value, r.denominator);
    }
    return e;
}

// Values longer than an entry's four bytes lie after the IFD, each padded
// to an even length so that offsets stay even.
uint32_t PaddedSize(const QByteArray& value) { return (uint32_t(value.size()) + 1) & ~1u; }

// The bytes an IFD takes with the values that don't fit in its entries.
uint32_t IfdSize(const std::vector<Entry>& entries) {
    uint32_t size = 2 + 12 * uint32_t(entries.size()) + 4;
    for (const Entry& e : entries)
        if (e.value.size() > 4) size += PaddedSize(e.value);
    return size;
}

// Appends an IFD and its long values, placed at `start` (offsets count from
// the TIFF header). Entries are in tag order.
void AppendIfd(QByteArray& out, const std::vector<Entry>& entries, uint32_t start) {
    Put16(out, uint16_t(entries.size()));
    uint32_t valueAt = start + 2 + 12 * uint32_t(entries.size()) + 4;
    for (const Entry& e : entries) {
        Put16(out, e.tag);
        Put16(out, e.type);
        Put32(out, e.count);
        if (e.value.size() <= 4) {
            out.append(e.value);
            out.append(4 - e.value.size(), '\0');
        } else {
            Put32(out, valueAt);
            valueAt += PaddedSize(e.value);
        }
    }
    Put32(out, 0);
    for (const Entry& e : entries) {
        if (e.value.size() <= 4) continue;
        out.append(e.value);
        if (e.value.size() % 2) out.append('\0');
    }
}

}  // namespace

QByteArray NewExifSegment(const GpsTags& tags, const std::optional<LocalTime>& local, int width,
                          int height) {
    std::vector<Entry> gps;
    for (const GpsTagValue& t : GpsTagList(tags)) {
        switch (t.kind) {
            case GpsTagValue::Kind::Bytes:
                gps.push_back(Bytes(t.tag, kByte, t.bytes));
                break;
            case GpsTagValue::Kind::Ascii:
                gps.push_back(Ascii(t.tag, t.bytes));
                break;
            case GpsTagValue::Kind::Rationals:
                gps.push_back(Rationals(t.tag, t.rationals));
                break;
        }
    }

    std::vector<Entry> exif{Bytes(0x9000, kUndefined, "0232")};
    if (local) {
        const QByteArray text = local->dateTime.toString(u"yyyy:MM:dd HH:mm:ss").toLatin1();
        const QByteArray offset = local->offset.toLatin1();
        exif.insert(exif.end(), {Ascii(0x9003, text), Ascii(0x9004, text), Ascii(0x9011, offset),
                                 Ascii(0x9012, offset)});
    }
    exif.insert(exif.end(), {Bytes(0x9101, kUndefined, QByteArray("\1\2\3\0", 4)),
                             Bytes(0xA000, kUndefined, "0100"), Short(0xA001, 1),
                             Long(0xA002, uint32_t(width)), Long(0xA003, uint32_t(height))});

    // IFD0 first; its two pointers are filled in once the sizes are known.
    std::vector<Entry> ifd0{Rationals(0x011A, {URational{72, 1}}),
                            Rationals(0x011B, {URational{72, 1}}),
                            Short(0x0128, 2),
                            Short(0x0213, 1),
                            Long(0x8769, 0),
                            Long(0x8825, 0)};
    const uint32_t exifStart = 8 + IfdSize(ifd0);
    const uint32_t gpsStart = exifStart + IfdSize(exif);
    ifd0[4] = Long(0x8769, exifStart);
    ifd0[5] = Long(0x8825, gpsStart);
    const uint32_t tiffSize = gpsStart + IfdSize(gps);

    const int length = 2 + 6 + int(tiffSize);
    QByteArray segment;
    segment.reserve(2 + length);
    segment.append("\xFF\xE1", 2);
    segment.append(char(length >> 8));
    segment.append(char(length & 0xFF));
    segment.append("Exif\0\0", 6);
    segment.append("II*\0\x08\0\0\0", 8);
    AppendIfd(segment, ifd0, 8);
    AppendIfd(segment, exif, exifStart);
    AppendIfd(segment, gps, gpsStart);
    return segment;
}

}  // namespace gpscard
