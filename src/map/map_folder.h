#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

#include "geo/place_names.h"
#include "map/map_data.h"

namespace gpscard {

// The folder a map is written into. Besides pictures/ and thumbs/ it holds
// index.html, data.js, track.gpx, the page's own script and style under
// page/, and the system's Leaflet and its cluster plugin under leaflet/.

// Where the system keeps Leaflet and Leaflet.markercluster (Debian's
// libjs-leaflet and libjs-leaflet.markercluster); GPSCARD_LEAFLET_DIR names
// another folder of the same files.
QString SystemLeafletDir();

// The page's files, relative to the map folder, whatever the pictures.
QStringList PageFiles();

// Those of `relativePaths` that something stands under in `dir`.
QStringList TakenPaths(const QString& dir, const QStringList& relativePaths);

// The folders a map fills inside its folder, each before those inside it.
const QStringList& MapFolders();
// Those of them that stand in `dir` as links (to anything), which the map
// never writes through; none inside one that is a link itself.
QStringList LinkedMapFolders(const QString& dir);
// Makes each of `folders` (of MapFolders, in its order) in `dir` a real
// folder, a link under its name removed first; gives 0, or the errno of
// the step that failed, with the folder in `failed`.
int MakeMapFolders(const QString& dir, const QStringList& folders, QString* failed);

// Why the page can't be written from this system; nothing when it can.
std::optional<QString> CheckLeaflet(const QString& leafletDir);

// Writes `bytes` as dir/relativePath, making its folder; false when it
// could not be written whole (then nothing stands under the name that did
// not before).
bool WriteMapFile(const QString& dir, const QString& relativePath, const QByteArray& bytes);
// "cannot write PATH: why", from the system's error number `error` (errno
// after a failed WriteMapFile), or "(disk full?)" where none is known.
QString WriteFailureText(const QString& path, int error);

// track.gpx: the GPX document of `entries` (every entry read, in order),
// each picture linked to its file in pictures/.
QByteArray MapTrackGpx(const std::vector<TocEntry>& entries,
                       const std::vector<MapPicture>& pictures, const QByteArray& volumeLabel,
                       const QString& creator, const PlaceSettings& places);

// Writes the page's files: data.js and track.gpx as given, index.html and
// page/ from the program, leaflet/ copied from `leafletDir`. Gives the
// paths written, in order, or, at the first that fails, the error.
struct PageWritten {
    QStringList paths;
    std::optional<QString> error;
};
PageWritten WriteMapPage(const QString& dir, const QString& leafletDir,
                         const QByteArray& dataScript, const QByteArray& gpx);

}  // namespace gpscard
