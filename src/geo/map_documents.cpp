#include <cmath>

#include "geo/geo_text.h"
#include "geo/gps_tags.h"
#include "geo/track_documents.h"

namespace gpscard {

namespace {

bool IsMappedPicture(const TrackEntry& t) {
    return IsPictureEntry(t.entry) && HasUsablePosition(t.entry);
}

// Longitude, latitude and (when finite) height, the order map formats use.
void LonLat(DocumentOut& out, const HeldPoint& p) {
    out.Real(p.east);
    out << ',';
    out.Real(p.north);
    if (std::isfinite(p.altitude)) {
        out << ',';
        out.Real(p.altitude);
    }
}

void CsvField(DocumentOut& out, const QString& text) {
    QByteArray bytes = text.toUtf8();
    if (!bytes.contains(',') && !bytes.contains('"') && !bytes.contains('\n') &&
        !bytes.contains('\r')) {
        out << bytes;
        return;
    }
    bytes.replace("\"", "\"\"");
    out << '"' << bytes << '"';
}

void KmlPlacemark(DocumentOut& out, const TrackEntry& t, const TrackDocumentOptions& options) {
    const HeldPoint p = HoldPoint(t.entry);
    out << "    <Placemark>\n"
        << "      <name>" << XmlEscaped(EntryFileName(t.entry)) << "</name>\n";
    if (p.time != HeldPoint::kNoTime) {
        out << "      <TimeStamp><when>";
        out.UtcTime(p.time);
        out << "</when></TimeStamp>\n";
    }
    const QString path = PicturePath(t, options);
    if (!path.isEmpty()) {
        const QString img = QStringLiteral("<img src=\"%1\" width=\"400\"/>")
                                .arg(QString::fromLatin1(PathReference(path)));
        out << "      <description>" << XmlEscaped(img) << "</description>\n";
    }
    out << "      <Point><coordinates>";
    LonLat(out, p);
    out << "</coordinates></Point>\n"
        << "    </Placemark>\n";
}

void KmlTrack(DocumentOut& out, const HeldTrack& track) {
    if (track.Points().empty()) return;
    out << "    <Placemark>\n"
           "      <name>Track</name>\n"
           "      <LineString>\n"
           "        <coordinates>\n";
    for (const HeldPoint& p : track.Points()) {
        out << "          ";
        LonLat(out, p);
        out << '\n';
    }
    out << "        </coordinates>\n"
           "      </LineString>\n"
           "    </Placemark>\n";
}

void GeoJsonPoint(DocumentOut& out, const TrackEntry& t, const TrackDocumentOptions& options) {
    const HeldPoint p = HoldPoint(t.entry);
    out << "{\"type\":\"Feature\",\"geometry\":{\"type\":\"Point\",\"coordinates\":[";
    LonLat(out, p);
    out << "]},\"properties\":{\"name\":" << JsonString(EntryFileName(t.entry));
    if (p.time != HeldPoint::kNoTime) {
        out << ",\"time\":\"";
        out.UtcTime(p.time);
        out << '"';
    }
    const QString path = PicturePath(t, options);
    if (!path.isEmpty()) out << ",\"picture\":" << JsonString(path);
    out << "}}";
}

void GeoJsonTrack(DocumentOut& out, const HeldTrack& track) {
    out << "{\"type\":\"Feature\",\"geometry\":{\"type\":\"LineString\",\"coordinates\":[";
    const std::vector<HeldPoint>& points = track.Points();
    for (size_t i = 0; i < points.size(); ++i) {
        out << (i == 0 ? "[" : ",[");
        LonLat(out, points[i]);
        out << ']';
    }
    out << "]},\"properties\":{\"name\":\"Track\"}}";
}

void AbsReal(DocumentOut& out, double value) { out.Real(std::fabs(value)); }

void CsvRow(DocumentOut& out, const TrackEntry& t, const TrackDocumentOptions& options) {
    const auto tags = ComputeGpsTags(t.entry);
    QString source = PicturePath(t, options);
    if (source.isEmpty()) source = EntryFileName(t.entry);
    CsvField(out, source);
    out << ',';
    AbsReal(out, t.entry.North);
    out << ',' << tags->latitude.ref << ',';
    AbsReal(out, t.entry.East);
    out << ',' << tags->longitude.ref << ',';
    if (tags->altitudeRef) {
        // exiftool reads a bare number here as a signed height.
        AbsReal(out, t.entry.Altitude);
        out << (*tags->altitudeRef ? ",Below Sea Level," : ",Above Sea Level,");
    } else {
        out << ",,";
    }
    if (tags->date) out << tags->date->toString(u"yyyy:MM:dd").toLatin1();
    out << ',';
    if (tags->utcTime) out << tags->utcTime->toString(u"HH:mm:ss").toLatin1();
    out << '\n';
}

}  // namespace

bool WriteKml(const TrackEntries& entries, const TrackDocumentOptions& options, DocumentOut& out) {
    out << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
           "<kml xmlns=\"http://www.opengis.net/kml/2.2\">\n"
           "  <Document>\n";
    const QString name = VolumeName(options.volumeLabel);
    if (!name.isEmpty()) out << "    <name>" << XmlEscaped(name) << "</name>\n";
    HeldTrack track;
    if (!entries([&](const TrackEntry& t) {
            if (IsMappedPicture(t)) KmlPlacemark(out, t, options);
            if (HasUsablePosition(t.entry)) track.Add(t.entry);
        }))
        return false;
    KmlTrack(out, track);
    out << "  </Document>\n"
           "</kml>\n";
    return true;
}

bool WriteGeoJson(const TrackEntries& entries, const TrackDocumentOptions& options,
                  DocumentOut& out) {
    out << "{\"type\":\"FeatureCollection\",\"features\":[\n";
    HeldTrack track;
    bool first = true;
    if (!entries([&](const TrackEntry& t) {
            if (IsMappedPicture(t)) {
                if (!first) out << ",\n";
                first = false;
                GeoJsonPoint(out, t, options);
            }
            if (HasUsablePosition(t.entry)) track.Add(t.entry);
        }))
        return false;
    if (!track.Points().empty()) {
        if (!first) out << ",\n";
        GeoJsonTrack(out, track);
    }
    out << "\n]}\n";
    return true;
}

bool WriteCsv(const TrackEntries& entries, const TrackDocumentOptions& options, DocumentOut& out) {
    out << "SourceFile,GPSLatitude,GPSLatitudeRef,GPSLongitude,GPSLongitudeRef,GPSAltitude,"
           "GPSAltitudeRef,GPSDateStamp,GPSTimeStamp\n";
    return entries([&](const TrackEntry& t) {
        if (IsMappedPicture(t)) CsvRow(out, t, options);
    });
}

}  // namespace gpscard
