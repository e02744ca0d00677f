/*
 * Builds a GPX 1.1 document in memory from the card's entries. GpxDocument writes the metadata
 * with Bounds, then a Waypoint per picture, then the Track, because the GPX schema fixes that
 * order. Waypoint and Track both go through PointAttributes and PointBody, so a point reads the
 * same in either place. Entries that fail HasUsablePosition are left out of the bounds, the
 * waypoints and the track alike.
 */
#include <algorithm>
#include <cmath>

#include "geo/geo_text.h"
#include "geo/gps_tags.h"
#include "geo/track_documents.h"

namespace gpscard {

namespace {

// GPX allows longitudes from -180 up to but not including 180; both name
// the same meridian.
double GpxLongitude(double east) { return east == 180.0 ? -180.0 : east; }

QByteArray PointAttributes(const TocEntry& e) {
    return "lat=\"" + StoredRealText(e.North) + "\" lon=\"" + StoredRealText(GpxLongitude(e.East)) +
           "\"";
}

// The schema wants ele before time, and both before the name and link that Waypoint adds. Either
// line is left out when the entry has no value for it.
QByteArray PointBody(const TocEntry& e, const char* indent) {
    QByteArray out;
    if (std::isfinite(e.Altitude))
        out += indent + QByteArray("<ele>") + StoredRealText(e.Altitude) + "</ele>\n";
    if (auto utc = EntryUtcDateTime(e))
        out += indent + QByteArray("<time>") + UtcTimeText(*utc) + "</time>\n";
    return out;
}

// Longitudes pass through GpxLongitude here too, so the box agrees with the points: an East of 180
// counts as -180 in both. Returns nothing when no entry has a usable position.
QByteArray Bounds(const std::vector<TrackEntry>& entries) {
    bool any = false;
    double minLat = 0, maxLat = 0, minLon = 0, maxLon = 0;
    for (const TrackEntry& t : entries) {
        if (!HasUsablePosition(t.entry)) continue;
        const double lat = t.entry.North, lon = GpxLongitude(t.entry.East);
        // The first usable position sets all four limits. Starting from the zeros instead would
        // pull the point 0/0 into every box.
        if (!any) {
            minLat = maxLat = lat;
            minLon = maxLon = lon;
            any = true;
        }
        minLat = std::min(minLat, lat);
        maxLat = std::max(maxLat, lat);
        minLon = std::min(minLon, lon);
        maxLon = std::max(maxLon, lon);
    }
    if (!any) return {};
    return "    <bounds minlat=\"" + StoredRealText(minLat) + "\" minlon=\"" +
           StoredRealText(minLon) + "\" maxlat=\"" + StoredRealText(maxLat) + "\" maxlon=\"" +
           StoredRealText(maxLon) + "\"/>\n";
}

QByteArray Waypoint(const TrackEntry& t, const TrackDocumentOptions& options) {
    QByteArray out = "  <wpt " + PointAttributes(t.entry) + ">\n";
    out += PointBody(t.entry, "    ");
    out += "    <name>" + XmlEscaped(EntryFileName(t.entry)) + "</name>\n";
    // The folder is tested here because PicturePath returns the bare file name when linksTo is
    // empty, and that would still make a link.
    if (!options.linksTo.isEmpty() && !t.pictureFile.isEmpty())
        out += "    <link href=\"" +
               XmlEscaped(QString::fromLatin1(PathReference(PicturePath(t, options)))) + "\"/>\n";
    out += "  </wpt>\n";
    return out;
}

// Collects the points into segments in the order of the entries and wraps them in one trk element
// at the end.
QByteArray Track(const std::vector<TrackEntry>& entries) {
    QByteArray out;
    std::optional<QDateTime> previous;
    bool open = false;
    for (const TrackEntry& t : entries) {
        if (!HasUsablePosition(t.entry)) continue;
        const auto utc = EntryUtcDateTime(t.entry);
        // With times 10:00, 10:05, 09:50 the third point closes the segment and opens a second
        // one. Equal times stay together, and a point without a time joins the open segment.
        if (open && utc && previous && *utc < *previous) {
            out += "    </trkseg>\n";
            open = false;
        }
        if (!open) {
            out += "    <trkseg>\n";
            open = true;
        }
        // A point without a time leaves previous alone, so the next timed point is compared with
        // the last known time.
        if (utc) previous = utc;
        out += "      <trkpt " + PointAttributes(t.entry) + ">\n";
        out += PointBody(t.entry, "        ");
        out += "      </trkpt>\n";
    }
    // A closed segment is reopened in the same pass, so open is false here only when no point was
    // written. Otherwise the last segment is still open and the return line closes it.
    if (!open) return {};
    return "  <trk>\n" + out + "    </trkseg>\n  </trk>\n";
}

}  // namespace

QString PicturePath(const TrackEntry& e, const TrackDocumentOptions& options) {
    if (e.pictureFile.isEmpty()) return {};
    // Without a folder the bare file name is the path. With one, "Bilder" and "Bilder/" both lead
    // to "Bilder/a.jpg".
    if (options.linksTo.isEmpty()) return e.pictureFile;
    QString dir = options.linksTo;
    if (!dir.endsWith(u'/')) dir += u'/';
    return dir + e.pictureFile;
}

QByteArray GpxDocument(const std::vector<TrackEntry>& entries,
                       const TrackDocumentOptions& options) {
    QByteArray out = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
    out += "<gpx xmlns=\"http://www.topografix.com/GPX/1/1\" version=\"1.1\" creator=\"" +
           XmlEscaped(options.creator) + "\">\n";
    out += "  <metadata>\n";
    const QString name = VolumeName(options.volumeLabel);
    if (!name.isEmpty()) out += "    <name>" + XmlEscaped(name) + "</name>\n";
    if (options.time.isValid()) out += "    <time>" + UtcTimeText(options.time) + "</time>\n";
    out += Bounds(entries);
    out += "  </metadata>\n";
    for (const TrackEntry& t : entries)
        if (IsPictureEntry(t.entry) && HasUsablePosition(t.entry)) out += Waypoint(t, options);
    out += Track(entries);
    out += "</gpx>\n";
    return out;
}

}  // namespace gpscard
