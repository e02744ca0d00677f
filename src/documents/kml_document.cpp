// KML: a placemark per picture, showing it, and the track as lines.
#include "documents/kml_body.h"
#include "documents/map_formats.h"
#include "documents/track_documents.h"
#include "geo/geo_text.h"
#include "geo/gps_tags.h"
#include "geo/local_time.h"

namespace gpscard {

namespace {

// The description is the text of an <img> element, escaped.
void PictureBalloon(DocumentOut& out, const TrackEntry& t, const TrackDocumentOptions& options) {
    const QString path = PicturePath(t, options);
    // An entry without a file name gets no description at all. Only the width is given, so the
    // viewer scales the height in proportion.
    if (!path.isEmpty())
        out << "      <description>&lt;img src=&quot;"
            << XmlEscaped(QString::fromLatin1(PathReference(path)))
            << "&quot; width=&quot;400&quot;/&gt;</description>\n";
}

// Writes the children in the order the KML schema fixes: name, description, TimeStamp,
// ExtendedData, then the geometry. Moving one of the steps would break that order.
void KmlPlacemark(DocumentOut& out, const TrackEntry& t, const TrackDocumentOptions& options,
                  const KmlBalloon& balloon) {
    const HeldPoint p = HoldPoint(t.entry);
    out << "    <Placemark>\n"
        << "      <name>" << XmlEscaped(EntryFileName(t.entry)) << "</name>\n";
    // The balloon must write a whole description element or nothing, since its output lands
    // directly between the name and the time.
    balloon(out, t);
    // KML wants a feature's description before its time.
    if (p.time != HeldPoint::kNoTime) {
        out << "      <TimeStamp><when>";
        out.UtcTime(p.time);
        out << "</when></TimeStamp>\n";
    }
    const std::optional<EntryLocalTime> local = LocalTimeOf(t.entry, std::nullopt);
    const PlaceNames place = EntryPlace(t, options);
    // Opened only when there is something to put in it, so a picture with neither local time nor
    // place gets no ExtendedData.
    if (local || !place.IsEmpty()) {
        out << "      <ExtendedData>\n";
        if (local) {
            out << "        <Data name=\"local_time\"><value>";
            LocalTimeText(out, *local);
            out << "</value></Data>\n"
                << "        <Data name=\"zone\"><value>" << XmlEscaped(local->zone)
                << "</value></Data>\n";
        }
        // Unknown parts are left out here, where GeoJSON writes them as null.
        for (const auto& [name, value] : PlaceParts(place))
            if (!value->isEmpty())
                out << "        <Data name=\"" << name << "\"><value>" << XmlEscaped(*value)
                    << "</value></Data>\n";
        out << "      </ExtendedData>\n";
    }
    out << "      <Point><coordinates>";
    LonLat(out, p);
    out << "</coordinates></Point>\n"
        << "    </Placemark>\n";
}

// Each line becomes a LineString of its own, so no stroke joins the end of one to the start of the
// next. When no line has two points or more, the placemark is left out altogether.
void KmlTrack(DocumentOut& out, const HeldTrack& track) {
    const MapLines map = LinesToDraw(track);
    if (map.lines.empty()) return;
    out << "    <Placemark>\n"
           "      <name>Track</name>\n"
           "      <MultiGeometry>\n";
    for (const HeldTrack::Line& line : map.lines) {
        out << "        <LineString>\n"
               "          <coordinates>\n";
        // A line holds indexes into the track's points, its end excluded: begin 4 and end 7 write
        // points 4, 5 and 6. Whitespace separates the tuples, so the newline after each is needed.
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

}  // namespace

// On false the elements already opened stay open in out, and the caller has to drop the document.
// Finishing out is left to the caller too.
bool WriteKmlWith(const TrackEntries& entries, const TrackDocumentOptions& options,
                  DocumentOut& out, const KmlBalloon& balloon) {
    out << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
           "<kml xmlns=\"http://www.opengis.net/kml/2.2\">\n"
           "  <Document>\n";
    const QString name = VolumeName(options.volumeLabel);
    if (!name.isEmpty()) out << "    <name>" << XmlEscaped(name) << "</name>\n";
    HeldTrack track;
    // The whole pass is needed because the balloons use the pictures' file names. Placemarks are
    // written at once, and the track is gathered meanwhile.
    if (!entries(EntryPass::Whole, [&](const TrackEntry& t) {
            if (IsMappedPicture(t)) KmlPlacemark(out, t, options, balloon);
            track.Add(t.entry);
        }))
        return false;
    KmlTrack(out, track);
    out << "  </Document>\n"
           "</kml>\n";
    return true;
}

bool WriteKml(const TrackEntries& entries, const TrackDocumentOptions& options, DocumentOut& out) {
    // Capturing options by reference is enough, as the balloon is called only while WriteKmlWith
    // runs.
    return WriteKmlWith(entries, options, out, [&](DocumentOut& o, const TrackEntry& t) {
        PictureBalloon(o, t, options);
    });
}

}  // namespace gpscard
