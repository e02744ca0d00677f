/*
 * Writes the GPX document, and holds the place and path helpers that the other document writers
 * share. WriteGpx goes over the entries twice: the first pass fills a HeldTrack, which gives the
 * bounds, and the second writes the waypoints. The track comes last, from the points already held.
 * Waypoints and track points share the same code for position, height and time, where a non-finite
 * altitude means no height and kNoTime means no time.
 */
#include <algorithm>
#include <cmath>

#include "documents/track_documents.h"
#include "geo/geo_text.h"
#include "geo/gps_tags.h"
#include "geo/local_time.h"

namespace gpscard {

namespace {

// GPX allows longitudes from -180 up to but not including 180; both name
// the same meridian.
double GpxLongitude(double east) { return east == 180.0 ? -180.0 : east; }

void PointAttributes(DocumentOut& out, const HeldPoint& p) {
    out << "lat=\"";
    out.Real(p.north);
    out << "\" lon=\"";
    out.Real(GpxLongitude(p.east));
    out << '"';
}

// GPX 1.1 fixes the order of a point's children: ele, time, name, desc, link. Waypoint therefore
// calls this before it writes the others.
void PointBody(DocumentOut& out, const HeldPoint& p, std::string_view indent) {
    if (std::isfinite(p.altitude)) {
        out << indent << "<ele>";
        out.Real(p.altitude);
        out << "</ele>\n";
    }
    if (p.time != HeldPoint::kNoTime) {
        out << indent << "<time>";
        out.UtcTime(p.time);
        out << "</time>\n";
    }
}

void Bounds(DocumentOut& out, const std::vector<HeldPoint>& points) {
    if (points.empty()) return;
    double minLat = points[0].north, maxLat = minLat;
    // Longitudes are folded here as in PointAttributes, so the box agrees with the points written:
    // points at -170 and 180 give minlon -180 and maxlon -170.
    double minLon = GpxLongitude(points[0].east), maxLon = minLon;
    for (const HeldPoint& p : points) {
        const double lon = GpxLongitude(p.east);
        minLat = std::min<double>(minLat, p.north);
        maxLat = std::max<double>(maxLat, p.north);
        minLon = std::min(minLon, lon);
        maxLon = std::max(maxLon, lon);
    }
    out << "    <bounds minlat=\"";
    out.Real(minLat);
    out << "\" minlon=\"";
    out.Real(minLon);
    out << "\" maxlat=\"";
    out.Real(maxLat);
    out << "\" maxlon=\"";
    out.Real(maxLon);
    out << "\"/>\n";
}

void Waypoint(DocumentOut& out, const TrackEntry& t, const TrackDocumentOptions& options) {
    const HeldPoint p = HoldPoint(t.entry);
    out << "  <wpt ";
    PointAttributes(out, p);
    out << ">\n";
    PointBody(out, p, "    ");
    out << "    <name>" << XmlEscaped(EntryFileName(t.entry)) << "</name>\n";
    // The local time, then the place: "2026-06-21T09:41:01+02:00 Europe/Berlin;
    // Kreuth, Bavaria, Germany (DE)".
    QString desc;
    if (const std::optional<EntryLocalTime> local = LocalTimeOf(t.entry, std::nullopt))
        desc = IsoLocalText(*local) + u' ' + local->zone;
    const QString place = PlaceText(EntryPlace(t, options));
    // Either half may be missing, and the separator is written only after a local time.
    if (!place.isEmpty()) desc += (desc.isEmpty() ? QString() : QStringLiteral("; ")) + place;
    if (!desc.isEmpty()) out << "    <desc>" << XmlEscaped(desc) << "</desc>\n";
    if (!options.linksTo.isEmpty() && !t.pictureFile.isEmpty())
        out << "    <link href=\""
            << XmlEscaped(QString::fromLatin1(PathReference(PicturePath(t, options)))) << "\"/>\n";
    out << "  </wpt>\n";
}

void Track(DocumentOut& out, const HeldTrack& track) {
    const std::vector<HeldPoint>& points = track.Points();
    if (points.empty()) return;
    out << "  <trk>\n    <trkseg>\n";
    for (size_t i = 0; i < points.size(); ++i) {
        // A point that starts a line closes the open segment and begins the next, so a line of a
        // single point still gets a segment.
        if (track.StartsLine(i)) out << "    </trkseg>\n    <trkseg>\n";
        out << "      <trkpt ";
        PointAttributes(out, points[i]);
        out << ">\n";
        PointBody(out, points[i], "        ");
        out << "      </trkpt>\n";
    }
    out << "    </trkseg>\n  </trk>\n";
}

}  // namespace

PlaceNames EntryPlace(const TrackEntry& e, const TrackDocumentOptions& options) {
    return PlaceOfPicture(e.entry, options.places).names;
}

QString PlaceText(const PlaceNames& place) {
    QStringList parts;
    // Unknown parts are dropped before the join, so no stray comma is left: without a city the
    // text is "Bavaria, Germany (DE)".
    for (const QString* part : {&place.city, &place.region, &place.country})
        if (!part->isEmpty()) parts << *part;
    QString text = parts.join(QStringLiteral(", "));
    if (!place.countryCode.isEmpty()) text += QStringLiteral(" (%1)").arg(place.countryCode);
    return text;
}

QString PicturePath(const TrackEntry& e, const TrackDocumentOptions& options) {
    if (e.pictureFile.isEmpty()) return {};
    // A path that is not empty does not mean a folder was set, since the bare file name comes back
    // without one; Waypoint tests linksTo itself for that reason. With a folder, "pics" and
    // "pics/" both give "pics/A.JPG".
    if (options.linksTo.isEmpty()) return e.pictureFile;
    QString dir = options.linksTo;
    if (!dir.endsWith(u'/')) dir += u'/';
    return dir + e.pictureFile;
}

bool WriteGpx(const TrackEntries& entries, const TrackDocumentOptions& options, DocumentOut& out) {
    // The bounds, in the metadata, come before every point.
    HeldTrack track;
    // Nothing has been written yet, so giving up here leaves out untouched. Giving up in the
    // second pass leaves an unfinished document in it.
    if (!entries(EntryPass::Positions, [&](const TrackEntry& t) { track.Add(t.entry); }))
        return false;
    out << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        << "<gpx xmlns=\"http://www.topografix.com/GPX/1/1\" version=\"1.1\" creator=\""
        << XmlEscaped(options.creator) << "\">\n"
        << "  <metadata>\n";
    const QString name = VolumeName(options.volumeLabel);
    if (!name.isEmpty()) out << "    <name>" << XmlEscaped(name) << "</name>\n";
    if (options.time.isValid()) out << "    <time>" << UtcTimeText(options.time) << "</time>\n";
    // The schema wants the bounds after name and time within the metadata.
    Bounds(out, track.Points());
    out << "  </metadata>\n";
    // The pictures' file names go only into links.
    const EntryPass pass = options.linksTo.isEmpty() ? EntryPass::Positions : EntryPass::Whole;
    if (!entries(pass, [&](const TrackEntry& t) {
            if (IsPictureEntry(t.entry) && HasUsablePosition(t.entry)) Waypoint(out, t, options);
        }))
        return false;
    // GPX puts tracks after all waypoints, which is why the points wait in memory until now.
    Track(out, track);
    out << "</gpx>\n";
    return true;
}

}  // namespace gpscard
