#pragma once

#include <QString>

namespace gpscard {

// Makes the folder `dir` and every missing folder above it (mode 0777 less
// the umask); gives 0, or the errno of the step that failed, so that the
// caller can tell "no room" or "read only" from a name the system refuses.
int MakeFolders(const QString& dir);

// MakeFolders for the folder a file's path names.
int MakeParentFolders(const QString& filePath);

}  // namespace gpscard
