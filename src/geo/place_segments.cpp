/*
 * Builds an XMP and an IPTC segment from a place's names and splices them into a JPEG held in
 * memory. InsertPlaceSegments walks the segments up to the scan, noting where the leading APP0 and
 * APP1 run ends, and gives up on a picture that already holds XMP or an APP13. The new segments
 * are built once the scan is reached, and the picture's own bytes are copied unchanged around
 * them.
 */
#include "geo/place_segments.h"

#include <cstring>
#include <string_view>

#include "geo/place_tags.h"
#include "pictures/jpeg_walker.h"

namespace gpscard {

namespace {

// The length is given because the header's closing NUL counts as part of it: 28 characters and the
// NUL make 29.
constexpr std::string_view kXmpHeader("http://ns.adobe.com/xap/1.0/\0", 29);
constexpr std::string_view kPhotoshopHeader("Photoshop 3.0\0", 14);

bool BodyStartsWith(const JpegSegment& segment, std::string_view header) {
    return segment.body.size() >= header.size() &&
           std::memcmp(segment.body.data(), header.data(), header.size()) == 0;
}

void PutBigEndian(QByteArray& out, uint32_t value, int bytes) {
    for (int i = bytes - 1; i >= 0; --i) out.append(char((value >> (8 * i)) & 0xff));
}

// A segment of `marker` around `body`; empty when the body is too long.
QByteArray Segment(uint8_t marker, const QByteArray& body) {
    // The two-byte length field counts itself too, so a body can have at most 65535 - 2 = 65533
    // bytes.
    if (body.size() > 65533) return {};
    QByteArray out;
    out.append(char(0xff)).append(char(marker));
    PutBigEndian(out, uint32_t(body.size() + 2), 2);
    return out + body;
}

void Dataset(QByteArray& out, int record, int number, const QByteArray& data) {
    out.append(char(0x1c)).append(char(record)).append(char(number));
    PutBigEndian(out, uint32_t(data.size()), 2);
    out += data;
}

QByteArray IptcSegment(const PlaceNames& place) {
    QByteArray iim;
    // City and Province-State hold 32 bytes, the country's name 64.
    Dataset(iim, 1, 90, QByteArray("\x1b%G"));      // the texts are UTF-8
    Dataset(iim, 2, 0, QByteArray("\x00\x04", 2));  // record version 4
    const struct {
        int number;
        const QString* text;
        int maxBytes;
    } fields[] = {{90, &place.city, 32},
                  {95, &place.region, 32},
                  {100, &place.countryCode3, 3},
                  {101, &place.country, 64}};
    // Empty names get no dataset: a place with only its country known writes 100 and 101 but
    // neither 90 nor 95.
    for (const auto& f : fields)
        if (!f.text->isEmpty()) Dataset(iim, 2, f.number, IimText(*f.text, f.maxBytes));
    // One image resource, IPTC-NAA (0x0404), with an empty name.
    QByteArray body(kPhotoshopHeader.data(), qsizetype(kPhotoshopHeader.size()));
    body += "8BIM";
    PutBigEndian(body, 0x0404, 2);
    PutBigEndian(body, 0, 2);
    PutBigEndian(body, uint32_t(iim.size()), 4);
    body += iim;
    // Resource data is padded to an even length; the size written before it leaves the pad byte
    // out.
    if (iim.size() % 2) body.append('\0');
    return Segment(0xed, body);
}

QByteArray XmpSegment(const PlaceNames& place) {
    QByteArray body(kXmpHeader.data(), qsizetype(kXmpHeader.size()));
    body +=
        "<?xpacket begin=\"\xEF\xBB\xBF\" id=\"W5M0MpCehiHzreSzNTczkc9d\"?>\n"
        "<x:xmpmeta xmlns:x=\"adobe:ns:meta/\">\n"
        " <rdf:RDF xmlns:rdf=\"http://www.w3.org/1999/02/22-rdf-syntax-ns#\">\n"
        "  <rdf:Description rdf:about=\"\"\n";
    body += PlaceXmpAttributes(place);
    body.chop(1);
    body +=
        "/>\n"
        " </rdf:RDF>\n"
        "</x:xmpmeta>\n"
        "<?xpacket end=\"w\"?>";
    return Segment(0xe1, body);
}

}  // namespace

QByteArray IimText(const QString& text, int maxBytes) {
    QByteArray utf8 = text.toUtf8();
    if (utf8.size() > maxBytes) {
        // Steps back while the first byte to be dropped is a UTF-8 continuation byte. With
        // maxBytes 32 and a two-byte character at offsets 31 and 32, cut goes from 32 to 31 and
        // the whole character is left out.
        int cut = maxBytes;
        while (cut > 0 && (uchar(utf8[cut]) & 0xc0) == 0x80) --cut;
        utf8.truncate(cut);
    }
    return utf8;
}

QByteArray PlaceSegments(const PlaceNames& place) {
    if (place.IsEmpty()) return {};
    const QByteArray xmp = XmpSegment(place), iptc = IptcSegment(place);
    // Both segments or neither: one that is too long comes back empty and drops the other as well.
    return xmp.isEmpty() || iptc.isEmpty() ? QByteArray() : xmp + iptc;
}

std::optional<QByteArray> InsertPlaceSegments(const QByteArray& jpeg, const PlaceNames& place) {
    if (place.IsEmpty()) return jpeg;
    JpegWalker walker({reinterpret_cast<const uint8_t*>(jpeg.constData()), size_t(jpeg.size())});
    const std::optional<JpegSegment> start = walker.Next();
    if (!start || start->offset != 0 || start->marker != jpeg_marker::kSoi) return std::nullopt;
    uint64_t insertAt = start->end();
    bool leading = true;
    while (const std::optional<JpegSegment> segment = walker.Next()) {
        // Inserting waits for the scan, so that an XMP or APP13 segment standing after the
        // insertion point is still found first.
        if (segment->marker == jpeg_marker::kSos) {
            const QByteArray segments = PlaceSegments(place);
            if (segments.isEmpty()) return std::nullopt;
            const QByteArrayView whole(jpeg);
            QByteArray out;
            out.reserve(jpeg.size() + segments.size());
            out.append(whole.first(qsizetype(insertAt)))
                .append(segments)
                .append(whole.sliced(qsizetype(insertAt)));
            return out;
        }
        if ((segment->marker == jpeg_marker::kApp1 && BodyStartsWith(*segment, kXmpHeader)) ||
            segment->marker == jpeg_marker::kApp13)
            return std::nullopt;
        // The first other segment ends the run for good: after APP0, APP1, DQT, APP1 the insertion
        // point stays at the end of the first APP1.
        if (leading &&
            (segment->marker == jpeg_marker::kApp0 || segment->marker == jpeg_marker::kApp1))
            insertAt = segment->end();
        else
            leading = false;
    }
    return std::nullopt;
}

}  // namespace gpscard
