// Where a map goes: a folder of its own. The window makes a new one inside
// the folder the user chose, named from the card; the command line writes
// only into a folder that is missing, empty, or an earlier map of this
// program, so a map never scatters its files among a user's own.
#pragma once

#include <QString>
#include <QStringList>

#include "map/map_writer.h"

namespace gpscard {

struct MapFolderState {
    enum class Kind {
        Missing,     // nothing stands under the name
        Empty,       // an empty folder
        EarlierMap,  // a map this program wrote, and nothing else
        Other,       // a folder holding anything else
        NotAFolder,  // a file (or another thing) stands under the name
    };
    Kind kind = Kind::Missing;
    // For Other: the names in the folder that are none of a map's, sorted.
    QStringList foreign;
};

MapFolderState InspectMapFolder(const QString& dir);

// "GPSLOGGER 2026-06-21": the card's label and the date where its first
// entry with a position was taken (the first date in UTC on a card without
// positions), made safe for a folder name; "gpscard" for a card without a
// label.
QString MapFolderName(const MapCard& card);

// `parent`/`name`, or with "_2", "_3" ... the first of them under which
// nothing stands yet.
QString FreeFolderPath(const QString& parent, const QString& name);

}  // namespace gpscard
