#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <vector>

#include "card/card_layout.h"
#include "card/card_reader.h"  // IsPictureEntry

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
};

// The path of the entry's picture relative to the document, empty when it
// has none.
QString PicturePath(const TrackEntry& e, const TrackDocumentOptions& options);

// GPX 1.1: one waypoint per picture with a position, then the track of
// every entry with a position, split where the time goes backwards.
QByteArray GpxDocument(const std::vector<TrackEntry>& entries, const TrackDocumentOptions& options);

// KML: a placemark per picture, showing the picture, and the track as a line.
QByteArray KmlDocument(const std::vector<TrackEntry>& entries, const TrackDocumentOptions& options);

// GeoJSON: a point feature per picture and the track as a line string.
QByteArray GeoJsonDocument(const std::vector<TrackEntry>& entries,
                           const TrackDocumentOptions& options);

// CSV with exiftool's tag names, one row per picture with a position, for
// `exiftool -csv=FILE DIR`.
QByteArray CsvDocument(const std::vector<TrackEntry>& entries, const TrackDocumentOptions& options);

}  // namespace gpscard
