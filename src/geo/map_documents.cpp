/*
 * Writes a card's mapped pictures and its track as KML or GeoJSON, or the pictures alone as CSV.
 * Each writer goes over the entries once and writes a picture as soon as it comes. The two map
 * formats meanwhile gather every entry with a usable position in a HeldTrack and draw its lines
 * after the pass, so the track follows the pictures. When the pass fails the writer returns false,
 * and nothing here takes back what already went out.
 */
#include <cmath>

#include "geo/geo_text.h"
#include "geo/gps_tags.h"
#include "geo/picture_zone.h"
#include "geo/track_documents.h"
#include "platform/core/number_text.h"

namespace gpscard {

namespace {

// Stricter than the test for the track: an entry that is no picture still adds its point to the
// line when its position is usable.
bool IsMappedPicture(const TrackEntry& t) {
    return IsPictureEntry(t.entry) && HasUsablePosition(t.entry);
}

// Longitude, latitude and the height, the order map formats use.
void LonLat(DocumentOut& out, const HeldPoint& p, bool withHeight) {
    out.Real(p.east);
    out << ',';
    out.Real(p.north);
    if (withHeight) {
        out << ',';
        out.Real(p.altitude);
    }
}

// A point on its own has no neighbours whose number of values it must match, so its own height
// alone decides.
void LonLat(DocumentOut& out, const HeldPoint& p) { LonLat(out, p, std::isfinite(p.altitude)); }

// The lines of the track a map can draw: those of two points or more (a
// line of one point is none; the GPX keeps it as a segment of its own).
// A reader gives every point of one geometry the same number of values and
// takes a missing height for 0, so all points of the track have two when
// one of them has no height, else three.
struct MapLines {
    // These are index ranges into the track's Points(), end excluded, so they must be used with
    // the same track, with no points added since.
    std::vector<HeldTrack::Line> lines;
    bool withHeight = true;
};

// One answer on heights covers all lines drawn: with a line of three points that have heights and
// one of two points where one lacks it, all five are written as pairs.
MapLines LinesToDraw(const HeldTrack& track) {
    MapLines map;
    const std::vector<HeldPoint>& points = track.Points();
    for (const HeldTrack::Line& line : track.Lines()) {
        // Skipped before its heights are looked at, so a lone point without a height does not take
        // the heights from the lines that are drawn.
        if (line.end - line.begin < 2) continue;
        for (size_t i = line.begin; i < line.end; ++i)
            map.withHeight = map.withHeight && std::isfinite(points[i].altitude);
        map.lines.push_back(line);
    }
    return map;
}

// The local time as IsoLocalText gives it, made for every picture: written
// in place.
void LocalTimeText(DocumentOut& out, const EntryLocalTime& local) {
    char text[19];
    // A year outside 0 to 9999 does not fit the 19 characters. IsoLocalText adds the offset
    // itself, so this path must return before the offset is written below.
    if (!IsoLocalDigits(local, text)) return out.Text(IsoLocalText(local));
    out << std::string_view(text, sizeof text);
    out.Text(local.offset);
}

// Quotes a field only when it holds a comma, a quote or a line break. Inner quotes are doubled
// before the outer ones go on: a"b,c becomes "a""b,c".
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
    // An empty path means there is no picture to show, and the placemark goes without a
    // description.
    const QString path = PicturePath(t, options);
    // The description is the text of an <img> element, escaped.
    if (!path.isEmpty())
        out << "      <description>&lt;img src=&quot;"
            << XmlEscaped(QString::fromLatin1(PathReference(path)))
            << "&quot; width=&quot;400&quot;/&gt;</description>\n";
    // KML wants a feature's description before its time.
    if (p.time != HeldPoint::kNoTime) {
        out << "      <TimeStamp><when>";
        out.UtcTime(p.time);
        out << "</when></TimeStamp>\n";
    }
    // No zone is forced, so the time is that of the zone at the picture's position. Without a
    // usable date or time, or a zone the system knows, the whole block is left out.
    if (const std::optional<EntryLocalTime> local = LocalTimeOf(t.entry, std::nullopt)) {
        out << "      <ExtendedData>\n"
            << "        <Data name=\"local_time\"><value>";
        LocalTimeText(out, *local);
        out << "</value></Data>\n"
            << "        <Data name=\"zone\"><value>" << XmlEscaped(local->zone)
            << "</value></Data>\n"
            << "      </ExtendedData>\n";
    }
    // KML's order of elements puts the geometry after all the other parts of a feature,
    // ExtendedData included.
    out << "      <Point><coordinates>";
    LonLat(out, p);
    out << "</coordinates></Point>\n"
        << "    </Placemark>\n";
}

void KmlTrack(DocumentOut& out, const HeldTrack& track) {
    const MapLines map = LinesToDraw(track);
    // Without a line of two points or more the placemark would hold an empty MultiGeometry, so
    // none is written.
    if (map.lines.empty()) return;
    out << "    <Placemark>\n"
           "      <name>Track</name>\n"
           "      <MultiGeometry>\n";
    for (const HeldTrack::Line& line : map.lines) {
        out << "        <LineString>\n"
               "          <coordinates>\n";
        for (size_t i = line.begin; i < line.end; ++i) {
            out << "            ";
            LonLat(out, track.Points()[i], map.withHeight);
            out << '\n';
        }
        out << "          </coordinates>\n"
               "        </LineString>\n";
    }
    out << "      </MultiGeometry>\n"
           "    </Placemark>\n";
}

// The name is written for every picture and comes first, so each optional property can bring its
// own leading comma whichever of the others are missing.
void GeoJsonPoint(DocumentOut& out, const TrackEntry& t, const TrackDocumentOptions& options) {
    const HeldPoint p = HoldPoint(t.entry);
    out << "{\"type\":\"Feature\",\"geometry\":{\"type\":\"Point\",\"coordinates\":[";
    LonLat(out, p);
    out << "]},\"properties\":{\"name\":";
    out.JsonText(EntryFileName(t.entry));
    if (p.time != HeldPoint::kNoTime) {
        out << ",\"time\":\"";
        out.UtcTime(p.time);
        out << '"';
    }
    if (const std::optional<EntryLocalTime> local = LocalTimeOf(t.entry, std::nullopt)) {
        out << ",\"local_time\":\"";
        LocalTimeText(out, *local);
        out << "\",\"zone\":";
        out.JsonText(local->zone);
    }
    const QString path = PicturePath(t, options);
    if (!path.isEmpty()) {
        out << ",\"picture\":";
        out.JsonText(path);
    }
    out << "}}";
}

void GeoJsonTrack(DocumentOut& out, const MapLines& map, const HeldTrack& track) {
    const std::vector<HeldTrack::Line>& lines = map.lines;
    out << "{\"type\":\"Feature\",\"geometry\":{\"type\":\"MultiLineString\","
           "\"coordinates\":[";
    // Both loops write the comma before each item but the first, since JSON allows none after the
    // last.
    for (size_t k = 0; k < lines.size(); ++k) {
        out << (k == 0 ? "[" : ",[");
        for (size_t i = lines[k].begin; i < lines[k].end; ++i) {
            out << (i == lines[k].begin ? "[" : ",[");
            LonLat(out, track.Points()[i], map.withHeight);
            out << ']';
        }
        out << ']';
    }
    out << "]},\"properties\":{\"name\":\"Track\"}}";
}

// A date as EXIF gives it ("2024:03:05") and a time of day ("23:30:07"),
// made for every row without a format parse.
void ExifDate(DocumentOut& out, const QDate& date) {
    // WriteDate fills exactly ten characters with a year of four digits; any other year goes
    // through Qt's slower formatting.
    if (date.year() < 0 || date.year() > 9999) {
        out << date.toString(u"yyyy:MM:dd").toLatin1();
        return;
    }
    char text[10];
    WriteDate(text, date.year(), date.month(), date.day(), ':');
    out << std::string_view(text, sizeof text);
}

void ClockTime(DocumentOut& out, const QTime& time) {
    char text[8];
    WriteClock(text, time.hour(), time.minute(), time.second());
    out << std::string_view(text, sizeof text);
}

void CsvRow(DocumentOut& out, const TrackEntry& t, const TrackDocumentOptions& options) {
    // WriteCsv calls this for mapped pictures only. Their usable position is all ComputeGpsTags
    // asks for, so tags holds a value and is read below without a test.
    const auto tags = ComputeGpsTags(t.entry);
    QString source = PicturePath(t, options);
    // The first column must name the picture, so the bare file name stands in when there is no
    // path.
    if (source.isEmpty()) source = EntryFileName(t.entry);
    // Signed numbers for every reader; exiftool takes the side from the
    // reference beside each.
    CsvField(out, source);
    out << ',';
    out.Real(t.entry.North);
    out << ',' << tags->latitude.ref << ',';
    out.Real(t.entry.East);
    out << ',' << tags->longitude.ref << ',';
    // A height ComputeGpsTags left out makes both its columns empty. The other branch writes the
    // same two commas, so the columns after it do not shift.
    if (tags->altitudeRef) {
        out.Real(t.entry.Altitude);
        out << (*tags->altitudeRef ? ",Below Sea Level," : ",Above Sea Level,");
    } else {
        out << ",,";
    }
    if (tags->date) ExifDate(out, *tags->date);
    out << ',';
    if (tags->utcTime) ClockTime(out, *tags->utcTime);
    // The local time as extract --geotag writes it.
    if (const std::optional<EntryLocalTime> local = LocalTimeOf(t.entry, std::nullopt)) {
        // This comma ends the time column, which may itself be empty. Either branch adds two
        // commas, so a row has eleven columns with or without a local time.
        out << ',';
        ExifDate(out, local->local.date());
        out << ' ';
        ClockTime(out, local->local.time());
        out << ',';
        out.Text(local->offset);
    } else {
        out << ",,";
    }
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
    // The track takes more entries than get a placemark, so the two tests stay separate. A failed
    // pass returns before the closing tags are written.
    if (!entries(EntryPass::Whole, [&](const TrackEntry& t) {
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
    // Shared by the pictures and the track after them: a track with no picture before it must not
    // start with a comma.
    bool first = true;
    if (!entries(EntryPass::Whole, [&](const TrackEntry& t) {
            if (IsMappedPicture(t)) {
                if (!first) out << ",\n";
                first = false;
                GeoJsonPoint(out, t, options);
            }
            if (HasUsablePosition(t.entry)) track.Add(t.entry);
        }))
        return false;
    // Tested before the separator is written, so that a track with nothing to draw leaves no comma
    // behind the last picture.
    if (const MapLines map = LinesToDraw(track); !map.lines.empty()) {
        if (!first) out << ",\n";
        GeoJsonTrack(out, map, track);
    }
    out << "\n]}\n";
    return true;
}

bool WriteCsv(const TrackEntries& entries, const TrackDocumentOptions& options, DocumentOut& out) {
    // CsvRow writes its values in this order, so a column added or moved here must change there
    // too. The heading is written even when no picture follows.
    out << "SourceFile,GPSLatitude,GPSLatitudeRef,GPSLongitude,GPSLongitudeRef,GPSAltitude,"
           "GPSAltitudeRef,GPSDateStamp,GPSTimeStamp,DateTimeOriginal,OffsetTimeOriginal\n";
    return entries(EntryPass::Whole, [&](const TrackEntry& t) {
        if (IsMappedPicture(t)) CsvRow(out, t, options);
    });
}

}  // namespace gpscard
