#pragma once

#include <QString>

namespace gpscard {

// Whether names that differ only in case are one name in folder `dir`
// (FAT, exFAT, a folder made case-insensitive): a name found there is looked
// up in other case; in a folder with no such name, and only when
// `mayWrite`, a probe file is made and removed.
bool FolderFoldsCase(const QString& dir, bool mayWrite);

}  // namespace gpscard
