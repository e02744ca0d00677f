/*
 * Locates data files and maps them read-only into memory. FindDataFile only chooses a path and
 * opens nothing; MapWholeFile reports a failure as null with a text in error.
 */
#include "geo/mapped_file.h"

#include <sys/mman.h>
#include <QCoreApplication>
#include <QFileInfo>
#include <QStringList>

namespace gpscard {

const uchar* MapWholeFile(QFile& file, const QString& path, qint64 minSize, const QString& what,
                          QString& error) {
    file.setFileName(path);
    if (!file.open(QIODevice::ReadOnly)) {
        error = QStringLiteral("%1: %2").arg(path, file.errorString());
        return nullptr;
    }
    const qint64 size = file.size();
    if (size < minSize || size > 0x7fffffff) {
        error = QStringLiteral("%1: not %2").arg(path, what);
        return nullptr;
    }
    // The mapping belongs to the caller's QFile and ends with it, so file must outlive every use
    // of the returned pointer.
    uchar* base = file.map(0, size);
    if (!base) {
        error = QStringLiteral("%1: %2").arg(path, file.errorString());
        return nullptr;
    }
    // A lookup touches a handful of scattered pages; reading ahead around
    // each would only fetch pages no lookup needs.
    ::madvise(base, size_t(size), MADV_RANDOM);
    return base;
}

QString FindDataFile(const char* envVar, const QString& name, const QString& installed,
                     const QString& source) {
    const QByteArray forced = qgetenv(envVar);
    // Returned without a look whether it exists, so a wrong setting shows up when the file is
    // opened instead of falling back to another copy.
    if (!forced.isEmpty()) return QString::fromLocal8Bit(forced);
    QStringList candidates;
    // Qt knows the program's folder only once an application object exists.
    if (QCoreApplication::instance())
        candidates << QCoreApplication::applicationDirPath() +
                          QStringLiteral("/../share/gpscard/") + name;
    candidates << installed << source;
    for (const QString& c : candidates)
        if (QFileInfo::exists(c)) return c;
    return candidates.last();
}

}  // namespace gpscard
