/*
 * Writes the card's entries as KML, GeoJSON or CSV, each built whole in memory. KML and GeoJSON go
 * over the entries twice: first for the pictures that pass IsMappedPicture, then for a track line
 * through each entry with a usable position, picture or not. LonLat gives both formats the same
 * coordinate text. CSV has picture rows only; it takes the refs, date and time from ComputeGpsTags
 * but the magnitudes from the stored values.
 */
#include <cmath>

#include "geo/geo_text.h"
#include "geo/gps_tags.h"
#include "geo/track_documents.h"

namespace gpscard {

namespace {

// Implies HasUsablePosition, and CsvDocument relies on that when it reads the computed tags.
bool IsMappedPicture(const TrackEntry& t) {
    return IsPictureEntry(t.entry) && HasUsablePosition(t.entry);
}

// Longitude, latitude and (when finite) height, the order map formats use.
QByteArray LonLat(const TocEntry& e, char separator) {
    // Longitude comes first, the reverse of the usual spoken order: East 13.4, North 52.5 and
    // height 34 are written in the order 13.4, 52.5, 34. A height that is not finite is left out
    // because JSON has no number for it.
    QByteArray out = StoredRealText(e.East) + separator + StoredRealText(e.North);
    if (std::isfinite(e.Altitude)) out += separator + StoredRealText(e.Altitude);
    return out;
}

// Quotes a field only when a comma, quote or line break would break the row.
QByteArray CsvField(const QString& text) {
    QByteArray bytes = text.toUtf8();
    if (!bytes.contains(',') && !bytes.contains('"') && !bytes.contains('\n') &&
        !bytes.contains('\r'))
        return bytes;
    // Inner quotes are doubled before the outer ones go on, or the outer ones would be doubled
    // too: a,"b" becomes "a,""b""".
    bytes.replace("\"", "\"\"");
    return '"' + bytes + '"';
}

// Drops the sign, which the ref column beside the number carries.
QByteArray AbsText(double value) { return StoredRealText(std::fabs(value)); }

}  // namespace

QByteArray KmlDocument(const std::vector<TrackEntry>& entries,
                       const TrackDocumentOptions& options) {
    QByteArray out =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        "<kml xmlns=\"http://www.opengis.net/kml/2.2\">\n"
        "  <Document>\n";
    const QString name = VolumeName(options.volumeLabel);
    if (!name.isEmpty()) out += "    <name>" + XmlEscaped(name) + "</name>\n";
    for (const TrackEntry& t : entries) {
        if (!IsMappedPicture(t)) continue;
        out += "    <Placemark>\n";
        out += "      <name>" + XmlEscaped(EntryFileName(t.entry)) + "</name>\n";
        if (auto utc = EntryUtcDateTime(t.entry))
            out += "      <TimeStamp><when>" + UtcTimeText(*utc) + "</when></TimeStamp>\n";
        const QString path = PicturePath(t, options);
        if (!path.isEmpty()) {
            // The img tag is HTML carried as XML text, so the finished tag is escaped as a whole
            // below; a viewer gets the markup back when it reads the description.
            const QString img = QStringLiteral("<img src=\"%1\" width=\"400\"/>")
                                    .arg(QString::fromLatin1(PathReference(path)));
            out += "      <description>" + XmlEscaped(img) + "</description>\n";
        }
        out += "      <Point><coordinates>" + LonLat(t.entry, ',') + "</coordinates></Point>\n";
        out += "    </Placemark>\n";
    }
    // The points are gathered before the wrapper is written, so a card without usable positions
    // gets no empty LineString.
    QByteArray line;
    for (const TrackEntry& t : entries)
        if (HasUsablePosition(t.entry)) line += "          " + LonLat(t.entry, ',') + "\n";
    if (!line.isEmpty()) {
        out +=
            "    <Placemark>\n"
            "      <name>Track</name>\n"
            "      <LineString>\n"
            "        <coordinates>\n" +
            line +
            "        </coordinates>\n"
            "      </LineString>\n"
            "    </Placemark>\n";
    }
    out +=
        "  </Document>\n"
        "</kml>\n";
    return out;
}

QByteArray GeoJsonDocument(const std::vector<TrackEntry>& entries,
                           const TrackDocumentOptions& options) {
    QByteArrayList features;
    for (const TrackEntry& t : entries) {
        if (!IsMappedPicture(t)) continue;
        // The name is always present and comes first, so each optional member can bring its own
        // leading comma.
        QByteArray properties = "\"name\":" + JsonString(EntryFileName(t.entry));
        if (auto utc = EntryUtcDateTime(t.entry))
            properties += ",\"time\":" + JsonString(QString::fromLatin1(UtcTimeText(*utc)));
        const QString path = PicturePath(t, options);
        if (!path.isEmpty()) properties += ",\"picture\":" + JsonString(path);
        features += "{\"type\":\"Feature\",\"geometry\":{\"type\":\"Point\",\"coordinates\":[" +
                    LonLat(t.entry, ',') + "]},\"properties\":{" + properties + "}}";
    }
    QByteArrayList line;
    for (const TrackEntry& t : entries)
        if (HasUsablePosition(t.entry)) line += '[' + LonLat(t.entry, ',') + ']';
    // Each point in line is already a bracketed array; joining them with commas makes the
    // coordinate list of a single feature.
    if (!line.isEmpty()) {
        features +=
            "{\"type\":\"Feature\",\"geometry\":{\"type\":\"LineString\",\"coordinates\":[" +
            line.join(',') + "]},\"properties\":{\"name\":\"Track\"}}";
    }
    // Joining leaves no comma after the last feature, and an empty list still gives a valid, empty
    // collection.
    return "{\"type\":\"FeatureCollection\",\"features\":[\n" + features.join(",\n") + "\n]}\n";
}

QByteArray CsvDocument(const std::vector<TrackEntry>& entries,
                       const TrackDocumentOptions& options) {
    QByteArray out =
        "SourceFile,GPSLatitude,GPSLatitudeRef,GPSLongitude,GPSLongitudeRef,GPSAltitude,"
        "GPSAltitudeRef,GPSDateStamp,GPSTimeStamp\n";
    for (const TrackEntry& t : entries) {
        if (!IsMappedPicture(t)) continue;
        // ComputeGpsTags is empty only when HasUsablePosition fails, and IsMappedPicture has just
        // checked that, so tags is dereferenced below without a test.
        const auto tags = ComputeGpsTags(t.entry);
        QString source = PicturePath(t, options);
        // A picture without an extracted file is listed under its name on the card, so the
        // SourceFile column has a name to match.
        if (source.isEmpty()) source = EntryFileName(t.entry);
        // The cells must follow the header's order and number: five here, two for the height, then
        // date and time, nine in all. A missing value becomes an empty cell so that later columns
        // don't shift.
        QByteArrayList row{CsvField(source), AbsText(t.entry.North),
                           QByteArray(1, tags->latitude.ref), AbsText(t.entry.East),
                           QByteArray(1, tags->longitude.ref)};
        // The ref follows the rounded height, not the raw sign: -0.004 rounds to zero centimetres
        // and counts as above sea level.
        if (tags->altitudeRef)
            // exiftool reads a bare number here as a signed height.
            row << AbsText(t.entry.Altitude)
                << (*tags->altitudeRef ? "Below Sea Level" : "Above Sea Level");
        else
            row << QByteArray() << QByteArray();
        row << (tags->date ? tags->date->toString(u"yyyy:MM:dd").toLatin1() : QByteArray());
        row << (tags->utcTime ? tags->utcTime->toString(u"HH:mm:ss").toLatin1() : QByteArray());
        out += row.join(',') + '\n';
    }
    return out;
}

}  // namespace gpscard
