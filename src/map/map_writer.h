#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QTimeZone>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include "card/card_layout.h"
#include "card/sector_source.h"
#include "geo/place_names.h"
#include "map/map_data.h"

namespace gpscard {

// The one writer of a map folder, for the window's "Karte erstellen" and for
// gpscard-cli map: the faces say where the entries come from, how a picture
// is written and how progress and problems are told; the folder is the same.

// The bytes of a picture in order, as they are read from the card for its
// file: the thumbnail is made of them, without reading the file back.
class PictureTap {
public:
    virtual ~PictureTap() = default;
    virtual void Bytes(const uint8_t* data, size_t size) = 0;
    // Memory where the next `size` bytes may be read straight into, to come
    // back through Bytes from there (a CopySink's Room); nothing when the
    // tap takes them from anywhere.
    virtual uint8_t* Room(size_t size) {
        (void)size;
        return nullptr;
    }
};

// How a picture goes into pictures/: the window copies it as the card holds
// it; the command line writes it as extract does (tags, sidecar, its own
// problem lines).
class MapPictureWriter {
public:
    virtual ~MapPictureWriter() = default;
    // Writes picture entry `n` as `path`, every byte read for the file
    // handed to `tap` on the way (before any tag goes in). False when the
    // picture was left out; the writer has told why.
    virtual bool Write(int32_t n, const TocEntry& entry, const QString& path, PictureTap& tap) = 0;
};

// Why a map folder can't be written.
struct MapFailure {
    enum class Kind {
        NoLeaflet,    // detail: the file that is missing
        Taken,        // taken: the paths in the way, nothing written
        NoFolder,     // detail: the folder that can't be made
        CannotWrite,  // detail: the file that can't be written
        PageFailed,   // detail: why the page's files can't be written
        Linked,       // taken: the folders of the map that are links, nothing written
    };
    Kind kind = Kind::NoLeaflet;
    QString detail;
    QStringList taken;
    int error = 0;  // CannotWrite: the system's error number, where one is known
};

// What the writer tells as it goes, in the face's words.
class MapReporter {
public:
    virtual ~MapReporter() = default;
    // Ends the run: throws the face's error.
    [[noreturn]] virtual void Fail(const MapFailure& failure) = 0;
    // Before each picture, and once all are written (done == total).
    virtual void Progress(int done, int total) = 0;
    // A thumbnail or a file of the page, written (the pictures are told by
    // their writer).
    virtual void Written(const QString& path) = 0;
    // Why a picture written as `picturePath` has no thumbnail: it can't be
    // decoded, or it is larger than a picture is held (kMaxHeldPicture).
    enum class NoThumb { Undecodable, TooLarge };
    virtual void NoThumbnail(const MapPicture& picture, const QString& picturePath,
                             NoThumb why) = 0;
};

// The entries of a card handed over one by one in card order, with their
// numbers.
using MapEntryVisitor = std::function<void(int32_t n, const TocEntry& entry)>;
using MapEntries = std::function<void(const MapEntryVisitor& visit)>;

struct MapCard {
    QByteArray volumeLabel;  // as the Master-TOC stores it
    // The entries of the map, each read once.
    MapEntries entries;
    // The card's entries before them, read for the pictures' names alone,
    // so that a map of part of the card names each picture as one of all of
    // it does; empty when the map starts at the first entry.
    MapEntries entriesBefore;
};

struct MapOptions {
    std::vector<TileSource> tiles = DefaultTiles();
    QString creator;                // track.gpx's program name (and version)
    std::optional<QTimeZone> zone;  // the local time of the pictures' names
    bool replace = false;           // files of the folder that exist are replaced
    PlaceSettings places = {};      // where the pictures were taken (data.js, track.gpx)
};

struct MapWritten {
    QString indexPath;
    // Every picture entry of the map, in order; `file` empty for one left
    // out, `thumb` false for one without a thumbnail.
    std::vector<MapPicture> pictures;
};

// Writes the map folder into `dir`: pictures/ named as extract names them
// (names that differ only in case told apart where the folder folds case),
// thumbs/ made from the bytes each picture was written from, data.js,
// track.gpx, the page and Leaflet. Unless `options.replace`, nothing is
// written when a file of the page, or of a picture, stands in the way, or
// when a folder of the map is a link; with it, such a link is replaced by
// a folder. A link is never written through.
MapWritten WriteMap(const QString& dir, const MapCard& card, const MapOptions& options,
                    MapPictureWriter& pictures, MapReporter& reporter);

// Every entry of the card in `source`, by the card's stop rule at the end
// of the source.
MapCard WholeCard(SectorSource& source);

// The pictures as the card holds them, written as they are read, a sector
// that can't be read as zeros. A picture whose sectors can't be named, or that the source
// holds only in part, is left out; a file that can't be written ends the
// run through `reporter`.
class CopiedPictures : public MapPictureWriter {
public:
    CopiedPictures(SectorSource& source, MapReporter& reporter)
        : source_(source), reporter_(reporter) {}
    bool Write(int32_t n, const TocEntry& entry, const QString& path, PictureTap& tap) override;

private:
    SectorSource& source_;
    MapReporter& reporter_;
};

}  // namespace gpscard
