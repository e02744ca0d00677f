#pragma once

#include <QString>

namespace gpscard {

// Makes the folder `dir` and every missing folder above it (mode 0777 less
// the umask); gives 0, or the errno of the step that failed, so that the
// caller can tell "no room" or "read only" from a name the system refuses.
int MakeFolders(const QString& dir);

// MakeFolders for the folder a file's path names.
int MakeParentFolders(const QString& filePath);

// The folders of `relative` ("a/b", '/'-separated) made below `base`, which
// is made as MakeFolders makes it and followed as given. Each folder below
// it must be a folder of its own, never a link (to anything), so that
// nothing is written through one: a link there is refused with ELOOP, or
// with `replaceLinks` removed and a folder made in its place. Gives 0 or
// the errno of the step that failed (ENOTDIR where a file stands).
int MakeFoldersBelow(const QString& base, const QString& relative, bool replaceLinks);

}  // namespace gpscard
