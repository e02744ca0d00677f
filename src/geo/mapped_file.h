#pragma once

#include <QFile>
#include <QString>

namespace gpscard {

// Maps the whole file at `path` for reading, read at random, for lookups
// that touch a few scattered pages each. Nothing, with `error` set (naming
// `what` the file should have been), when it can't be opened or mapped, or
// is shorter than `minSize` or longer than 2 GiB.
const uchar* MapWholeFile(QFile& file, const QString& path, qint64 minSize, const QString& what,
                          QString& error);

// Where a shipped data file `name` lies: the path in $`envVar` when set, else
// share/gpscard/`name` beside the program's folder, else `installed`, else
// `source` (the source tree's copy, also the answer when none exists).
QString FindDataFile(const char* envVar, const QString& name, const QString& installed,
                     const QString& source);

}  // namespace gpscard
