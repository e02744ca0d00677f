#pragma once

#include <QString>
#include <QStringList>
#include <functional>

#include "card/sector_source.h"

namespace gpscard {

// What writing a map folder from a card came to.
struct MapFolderWritten {
    QString indexPath;
    int pictures = 0;     // pictures written
    QStringList missing;  // the card's names of pictures left out or without a thumbnail
};

// Writes the map folder of every entry of the card in `source` into `dir`:
// the pictures as gpscard-cli extract names them and the card holds them,
// their thumbnails, the page and Leaflet. Raises the platform error, in
// German, when Leaflet is not installed, when a file of the folder exists
// already (nothing is then written) or when a file can't be written.
// `progress` is told each entry read and each picture written.
MapFolderWritten WriteMapFolder(SectorSource& source, const QString& dir,
                                const std::function<void(int done, int total)>& progress);

}  // namespace gpscard
