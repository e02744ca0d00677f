/*
 * Picks out the pictures and track lines that the map writers draw, and writes their coordinates
 * and local times.
 */
#include "documents/map_formats.h"

#include <cmath>

#include "geo/geo_text.h"
#include "geo/gps_tags.h"

namespace gpscard {

bool IsMappedPicture(const TrackEntry& t) {
    return IsPictureEntry(t.entry) && HasUsablePosition(t.entry);
}

void LonLat(DocumentOut& out, const HeldPoint& p, bool withHeight) {
    out.Real(p.east);
    out << ',';
    out.Real(p.north);
    if (withHeight) {
        out << ',';
        out.Real(p.altitude);
    }
}

void LonLat(DocumentOut& out, const HeldPoint& p) { LonLat(out, p, std::isfinite(p.altitude)); }

MapLines LinesToDraw(const HeldTrack& track) {
    MapLines map;
    const std::vector<HeldPoint>& points = track.Points();
    for (const HeldTrack::Line& line : track.Lines()) {
        if (line.end - line.begin < 2) continue;
        // Only drawn lines count: a lone point without a height changes nothing, while one in a
        // drawn line takes the height from all of them.
        for (size_t i = line.begin; i < line.end; ++i)
            map.withHeight = map.withHeight && std::isfinite(points[i].altitude);
        map.lines.push_back(line);
    }
    return map;
}

void LocalTimeText(DocumentOut& out, const EntryLocalTime& local) {
    // Room for "2026-06-21T09:41:01" without a terminating null, hence the explicit length below.
    char text[19];
    if (!IsoLocalDigits(local, text)) return out.Text(IsoLocalText(local));
    out << std::string_view(text, sizeof text);
    out.Text(local.offset);
}

}  // namespace gpscard
