#include "geo/xmp_sidecar.h"

#include <exiv2/exiv2.hpp>
#include <string>

#include "geo/geo_text.h"
#include "geo/gps_tags.h"
#include "geo/place_tags.h"

namespace gpscard {

namespace {

// XMP's GPSCoordinate form "DDD,MM.mmmmmmk".
QByteArray XmpCoordinate(const Coordinate& c) {
    const int64_t degrees = c.units / kUnitsPerDegree;
    const int64_t rest = c.units % kUnitsPerDegree;
    // rest is in 1/600000 minute; six decimals of a minute, rounded.
    const int64_t microMinutes = (rest * 5 + 1) / 3;
    // For 52.5125 north, rest is 18450000 and microMinutes 30750000, giving "52,30.750000N". The
    // largest rest, 35999999, gives 59.999998, so the minutes never reach 60. Padding keeps
    // leading zeros: 5 millionths are written as 000005.
    return QByteArray::number(degrees) + ',' + QByteArray::number(microMinutes / 1000000) + '.' +
           QByteArray::number(microMinutes % 1000000).rightJustified(6, '0') + c.ref;
}

// The GPS properties XmpSidecar writes: replaced as one group, so that no
// value of an earlier position stays beside the new one.
constexpr const char* kGpsKeys[] = {
    "Xmp.exif.GPSVersionID",   "Xmp.exif.GPSLatitude", "Xmp.exif.GPSLongitude",
    "Xmp.exif.GPSAltitudeRef", "Xmp.exif.GPSAltitude", "Xmp.exif.GPSTimeStamp",
    "Xmp.exif.GPSMapDatum",
};
constexpr const char* kDateKey = "Xmp.exif.DateTimeOriginal";

std::optional<Exiv2::XmpData> DecodeXmp(const QByteArray& packet) {
    Exiv2::XmpData data;
    try {
        if (Exiv2::XmpParser::decode(data, packet.toStdString()) != 0) return std::nullopt;
    } catch (const std::exception&) {  // the library's errors among them
        return std::nullopt;
    }
    return data;
}

// The value goes in unescaped, so callers must pass text without quotes, ampersands or angle
// brackets.
void Attribute(QByteArray& out, const char* name, const QByteArray& value) {
    out += "    exif:";
    out += name;
    out += "=\"" + value + "\"\n";
}

}  // namespace

QString SidecarName(const QString& pictureName) { return pictureName + QStringLiteral(".xmp"); }

QByteArray XmpSidecar(const TocEntry& entry, const QTimeZone& zone, bool withDateTimeOriginal,
                      const PlaceNames& place) {
    const auto tags = ComputeGpsTags(entry);
    if (!tags) return {};
    // The packet wrapper, not an XML declaration: exiv2 (and so digiKam)
    // recognises a sidecar only by it or by the bare xmpmeta element.
    QByteArray out =
        "<?xpacket begin=\"\xEF\xBB\xBF\" id=\"W5M0MpCehiHzreSzNTczkc9d\"?>\n"
        "<x:xmpmeta xmlns:x=\"adobe:ns:meta/\">\n"
        " <rdf:RDF xmlns:rdf=\"http://www.w3.org/1999/02/22-rdf-syntax-ns#\">\n"
        "  <rdf:Description rdf:about=\"\"\n"
        "    xmlns:exif=\"http://ns.adobe.com/exif/1.0/\"\n";
    out += PlaceXmpAttributes(place);
    Attribute(out, "GPSVersionID", "2.3.0.0");
    Attribute(out, "GPSLatitude", XmpCoordinate(tags->latitude));
    Attribute(out, "GPSLongitude", XmpCoordinate(tags->longitude));
    if (tags->altitudeRef) {
        Attribute(out, "GPSAltitudeRef", QByteArray::number(*tags->altitudeRef));
        Attribute(out, "GPSAltitude", QByteArray::number(tags->altitude.numerator) + "/100");
    }
    const auto utc = EntryUtcDateTime(entry);
    if (utc) Attribute(out, "GPSTimeStamp", UtcTimeText(*utc));
    Attribute(out, "GPSMapDatum", "WGS-84");
    if (utc && withDateTimeOriginal) {
        if (auto local = ToLocalTime(utc->date(), utc->time(), zone)) {
            Attribute(out, "DateTimeOriginal",
                      local->dateTime.toString(u"yyyy-MM-ddTHH:mm:ss").toLatin1() +
                          local->offset.toLatin1());
        }
    }
    out.chop(1);
    out +=
        "/>\n"
        " </rdf:RDF>\n"
        "</x:xmpmeta>\n"
        "<?xpacket end=\"w\"?>\n";
    return out;
}

std::optional<QByteArray> MergeXmpSidecar(const QByteArray& existing, const QByteArray& ours) {
    std::optional<Exiv2::XmpData> merged = DecodeXmp(existing);
    const std::optional<Exiv2::XmpData> tags = DecodeXmp(ours);
    if (!merged || !tags) return std::nullopt;
    const bool newDate = tags->findKey(Exiv2::XmpKey(kDateKey)) != tags->end();
    bool newPlace = false;
    for (const Exiv2::Xmpdatum& datum : *tags)
        newPlace = newPlace || IsPlaceXmpKey(datum.key().c_str());
    for (auto it = merged->begin(); it != merged->end();) {
        const std::string key = it->key();
        bool replaced = (newDate && key == kDateKey) || (newPlace && IsPlaceXmpKey(key.c_str()));
        for (const char* gps : kGpsKeys) replaced = replaced || key == gps;
        it = replaced ? merged->erase(it) : it + 1;
    }
    for (const Exiv2::Xmpdatum& datum : *tags) merged->add(datum);
    std::string packet;
    try {
        if (Exiv2::XmpParser::encode(packet, *merged, Exiv2::XmpParser::useCompactFormat) != 0)
            return std::nullopt;
    } catch (const std::exception&) {
        return std::nullopt;
    }
    // A sidecar that binds its prefixes to other namespaces than ours can
    // come out as a packet that can't be read back, or without our values:
    // it is then left as it is rather than replaced by that.
    const QByteArray result = QByteArray::fromStdString(packet);
    const std::optional<Exiv2::XmpData> back = DecodeXmp(result);
    if (!back) return std::nullopt;
    for (const Exiv2::Xmpdatum& datum : *tags) {
        const auto found = back->findKey(Exiv2::XmpKey(datum.key()));
        if (found == back->end() || found->toString() != datum.toString()) return std::nullopt;
    }
    return result;
}

}  // namespace gpscard
