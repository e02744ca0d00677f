#include "geo/exif_block.h"

#include <vector>

namespace gpscard {

std::optional<JpegLayout> ReadJpegLayout(const QByteArray& jpeg) {
    const auto byte = [&](qsizetype i) { return uint8_t(jpeg[i]); };
    if (jpeg.size() < 4 || byte(0) != 0xFF || byte(1) != 0xD8) return std::nullopt;
    JpegLayout layout;
    bool leadingApp0 = true;
    qsizetype at = 2;
    while (at + 4 <= jpeg.size()) {
        if (byte(at) != 0xFF) return std::nullopt;
        const uint8_t marker = byte(at + 1);
        if (marker == 0xFF) {  // fill byte
            ++at;
            continue;
        }
        if (marker == 0xDA) return layout.width > 0 ? std::optional(layout) : std::nullopt;
        // Markers without a segment, and those whose segment the metadata
        // library does not step over as one (the reserved 0x02 to 0xBF,
        // DNL, DHP, EXP, JPGn): such a picture is left to the library,
        // which writes it as it reads it, or refuses it.
        if (marker == 0xD8 || marker == 0xD9 || marker <= 0xBF ||
            (marker >= 0xD0 && marker <= 0xD7) || marker == 0xDC || marker == 0xDE ||
            marker == 0xDF || (marker >= 0xF0 && marker <= 0xFD))
            return std::nullopt;
        const int length = (byte(at + 2) << 8) | byte(at + 3);
        if (length < 2 || at + 2 + length > jpeg.size()) return std::nullopt;
        const qsizetype body = at + 4;
        if (marker == 0xE1 && length >= 8 && jpeg.mid(body, 6) == QByteArray("Exif\0\0", 6))
            layout.hasExif = true;
        const bool frame =
            marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
        // One frame header only: a second makes readers disagree.
        if (frame && layout.width > 0) return std::nullopt;
        if (frame && length >= 7) {
            layout.height = (byte(body + 1) << 8) | byte(body + 2);
            layout.width = (byte(body + 3) << 8) | byte(body + 4);
        }
        if (leadingApp0 && marker == 0xE0)
            layout.insertAt = int(at + 2 + length);
        else
            leadingApp0 = false;
        at += 2 + length;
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
