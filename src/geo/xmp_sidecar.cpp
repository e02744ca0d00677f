/*
 * Builds an XMP sidecar for one entry as a single rdf:Description whose attributes hold the GPS
 * data. XmpSidecar takes coordinates and height from ComputeGpsTags, XmpCoordinate turns the
 * integer units into XMP's text form, and Attribute appends each value. Date and time come from
 * EntryUtcDateTime, and ToLocalTime derives the local recording time from them.
 */
#include "geo/xmp_sidecar.h"

#include "geo/geo_text.h"
#include "geo/gps_tags.h"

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

// The value goes in unescaped, so callers must pass text without quotes, ampersands or angle
// brackets.
void Attribute(QByteArray& out, const char* name, const QByteArray& value) {
    out += "    exif:";
    out += name;
    out += "=\"" + value + "\"\n";
}

}  // namespace

QString SidecarName(const QString& pictureName) { return pictureName + QStringLiteral(".xmp"); }

QByteArray XmpSidecar(const TocEntry& entry, const QTimeZone& zone, bool withDateTimeOriginal) {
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
    Attribute(out, "GPSVersionID", "2.3.0.0");
    Attribute(out, "GPSLatitude", XmpCoordinate(tags->latitude));
    Attribute(out, "GPSLongitude", XmpCoordinate(tags->longitude));
    if (tags->altitudeRef) {
        Attribute(out, "GPSAltitudeRef", QByteArray::number(*tags->altitudeRef));
        // The numerator counts centimetres whenever altitudeRef is set, which is why the
        // denominator can be fixed at 100.
        Attribute(out, "GPSAltitude", QByteArray::number(tags->altitude.numerator) + "/100");
    }
    // XMP keeps date and time together in GPSTimeStamp, so there is no separate date attribute.
    const auto utc = EntryUtcDateTime(entry);
    if (utc) Attribute(out, "GPSTimeStamp", UtcTimeText(*utc));
    Attribute(out, "GPSMapDatum", "WGS-84");
    if (utc && withDateTimeOriginal) {
        // An invalid zone costs only DateTimeOriginal; the GPS attributes stay.
        if (auto local = ToLocalTime(utc->date(), utc->time(), zone)) {
            Attribute(out, "DateTimeOriginal",
                      local->dateTime.toString(u"yyyy-MM-ddTHH:mm:ss").toLatin1() +
                          local->offset.toLatin1());
        }
    }
    // Drops the line break after the last attribute so that the closing "/>" follows it directly.
    out.chop(1);
    out +=
        "/>\n"
        " </rdf:RDF>\n"
        "</x:xmpmeta>\n"
        "<?xpacket end=\"w\"?>\n";
    return out;
}

}  // namespace gpscard
