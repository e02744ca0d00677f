// GeoJSON: a point feature per picture and the track as a line string.
#include "documents/map_formats.h"
#include "documents/track_documents.h"
#include "geo/geo_text.h"
#include "geo/gps_tags.h"
#include "geo/local_time.h"

namespace gpscard {

namespace {

// Writes one feature. The name comes first and is never left out, so each later property can begin
// with its own comma. Time, local time with its zone, and picture are left out when unknown, while
// the place's four keys stand in each feature.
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
    // The place's names, null where unknown.
    const PlaceNames place = EntryPlace(t, options);
    for (const auto& [name, value] : PlaceParts(place)) {
        out << ",\"" << name << "\":";
        if (value->isEmpty())
            out << "null";
        else
            out.JsonText(*value);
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
    for (size_t k = 0; k < lines.size(); ++k) {
        out << (k == 0 ? "[" : ",[");
        for (size_t i = lines[k].begin; i < lines[k].end; ++i) {
            // The index runs over the whole track, so the first point of a line is the one at its
            // begin, not at 0: a line from 5 to 8 writes points 5, 6 and 7, with commas before 6
            // and 7.
            out << (i == lines[k].begin ? "[" : ",[");
            LonLat(out, track.Points()[i], map.withHeight);
            out << ']';
        }
        out << ']';
    }
    out << "]},\"properties\":{\"name\":\"Track\"}}";
}

}  // namespace

bool WriteGeoJson(const TrackEntries& entries, const TrackDocumentOptions& options,
                  DocumentOut& out) {
    out << "{\"type\":\"FeatureCollection\",\"features\":[\n";
    HeldTrack track;
    bool first = true;
    // One pass does for both parts: features are written as the entries come, while the track is
    // gathered for the end. On false, out may already hold JSON whose brackets were never closed.
    if (!entries(EntryPass::Whole, [&](const TrackEntry& t) {
            if (IsMappedPicture(t)) {
                if (!first) out << ",\n";
                first = false;
                GeoJsonPoint(out, t, options);
            }
            track.Add(t.entry);
        }))
        return false;
    if (const MapLines map = LinesToDraw(track); !map.lines.empty()) {
        // With no picture written, first is still true, and a comma here would make the array
        // invalid.
        if (!first) out << ",\n";
        GeoJsonTrack(out, map, track);
    }
    out << "\n]}\n";
    return true;
}

}  // namespace gpscard
