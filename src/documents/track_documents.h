#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <array>
#include <functional>
#include <utility>

#include "card/card_layout.h"
#include "card/card_reader.h"  // IsPictureEntry
#include "documents/document_out.h"
#include "geo/place_names.h"

namespace gpscard {

// One entry of the card as the track documents see it, with the name of
// the file its picture was (or will be) extracted to, if it is a picture.
struct TrackEntry {
    TocEntry entry;
    QString pictureFile;
};

struct TrackDocumentOptions {
    QByteArray volumeLabel;  // as the Master-TOC stores it
    QString creator;         // program name and version
    QDateTime time;          // when the document was made
    QString linksTo;         // folder of the extracted pictures; empty: no links
    // The bytes of a picture entry's file, for a document that carries the
    // pictures (KMZ); empty when they can't be had.
    std::function<QByteArray(const TocEntry&)> pictureBytes = {};
    PlaceSettings places = {};  // where each picture was taken (disabled: nowhere)
};

// The entries of a document, handed to `visit` one by one in card order;
// false when the reading was given up, and the document with it. A writer
// may go over them twice, and gets the same entries each time: the GPX's
// bounds come before its points.
// A pass for the positions alone leaves the pictures' file names empty.
using EntryVisitor = std::function<void(const TrackEntry&)>;
enum class EntryPass { Positions, Whole };
using TrackEntries = std::function<bool(EntryPass pass, const EntryVisitor& visit)>;

// Writes a whole document into `out` as the entries come, holding no more
// of it than one entry's text and 16 bytes per point of the track. False
// when the entries were given up.
using TrackDocumentWriter = bool (*)(const TrackEntries& entries,
                                     const TrackDocumentOptions& options, DocumentOut& out);

// The path of the entry's picture relative to the document, empty when it
// has none.
QString PicturePath(const TrackEntry& e, const TrackDocumentOptions& options);

// Where the entry was taken, by the installed place file.
PlaceNames EntryPlace(const TrackEntry& e, const TrackDocumentOptions& options);
// The place's parts under the keys the documents and list --json give them.
inline std::array<std::pair<const char*, const QString*>, 4> PlaceParts(const PlaceNames& place) {
    return {{{"city", &place.city},
             {"region", &place.region},
             {"country", &place.country},
             {"country_code", &place.countryCode}}};
}
// "Kreuth, Bavaria, Germany (DE)": the parts that are known.
QString PlaceText(const PlaceNames& place);

// GPX 1.1: one waypoint per picture with a position, then the track of
// every entry with a position, split where the time goes backwards.
bool WriteGpx(const TrackEntries& entries, const TrackDocumentOptions& options, DocumentOut& out);

// KML: a placemark per picture, showing the picture, and the track as a line.
bool WriteKml(const TrackEntries& entries, const TrackDocumentOptions& options, DocumentOut& out);

// KMZ: the KML in a ZIP as doc.kml, its first entry, with the pictures'
// thumbnails under files/ (from options.pictureBytes), each placemark's
// balloon showing its thumbnail and times.
bool WriteKmz(const TrackEntries& entries, const TrackDocumentOptions& options, DocumentOut& out);

// GeoJSON: a point feature per picture and the track as a line string.
bool WriteGeoJson(const TrackEntries& entries, const TrackDocumentOptions& options,
                  DocumentOut& out);

// CSV with exiftool's tag names, one row per picture with a position, for
// `exiftool -csv=FILE DIR`.
bool WriteCsv(const TrackEntries& entries, const TrackDocumentOptions& options, DocumentOut& out);

}  // namespace gpscard
