// What the map formats (KML, GeoJSON) write alike: which entries are
// pictures on the map, coordinates in longitude-first order, the lines of
// the track a map can draw, and the local time's text.
#pragma once

#include <vector>

#include "documents/document_out.h"
#include "documents/track_documents.h"
#include "geo/local_time.h"

namespace gpscard {

bool IsMappedPicture(const TrackEntry& t);

// Longitude, latitude and the height, the order map formats use; the
// height only when `withHeight`, or (the second form) when the point has one.
void LonLat(DocumentOut& out, const HeldPoint& p, bool withHeight);
void LonLat(DocumentOut& out, const HeldPoint& p);

// The lines of the track a map can draw: those of two points or more (a
// line of one point is none; the GPX keeps it as a segment of its own).
// A reader gives every point of one geometry the same number of values and
// takes a missing height for 0, so all points of the track have two when
// one of them has no height, else three.
struct MapLines {
    std::vector<HeldTrack::Line> lines;
    bool withHeight = true;
};

MapLines LinesToDraw(const HeldTrack& track);

// The local time as IsoLocalText gives it, made for every picture: written
// in place.
void LocalTimeText(DocumentOut& out, const EntryLocalTime& local);

}  // namespace gpscard
