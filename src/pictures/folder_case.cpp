/*
 * Tests whether a folder ignores case by looking up a name in swapped case, taken from the
 * folder's own entries or, failing that, from a short-lived probe file.
 */
#include "pictures/folder_case.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <QDir>
#include <QFile>
#include <QSet>

namespace gpscard {
namespace {

// Upper case made lower and lower upper.
QString SwappedCase(const QString& name) {
    QString swapped = name;
    // Characters without case stay as they are, so "IMG_01.jpg" gives "img_01.JPG" and "001" gives
    // itself, which the caller skips as no test.
    for (QChar& c : swapped) c = c.isUpper() ? c.toLower() : c.toUpper();
    return swapped;
}

bool Exists(const QString& path) {
    struct stat info {};
    // lstat does not follow links, so a dangling link still counts as a name.
    return ::lstat(QFile::encodeName(path).constData(), &info) == 0;
}

}  // namespace

bool FolderFoldsCase(const QString& dir, bool mayWrite) {
    const QString folder = dir.isEmpty() ? QStringLiteral(".") : dir;
    const QStringList names = QDir(folder).entryList(QDir::AllEntries | QDir::Hidden |
                                                     QDir::System | QDir::NoDotAndDotDot);
    const QSet<QString> listed(names.begin(), names.end());
    for (const QString& name : names) {
        const QString swapped = SwappedCase(name);
        if (swapped == name) continue;
        // Listed apart, the two spellings are two names.
        if (listed.contains(swapped)) return false;
        return Exists(folder + u'/' + swapped);
    }
    if (!mayWrite) return false;
    const QString probe =
        folder + QStringLiteral("/.gpscard-case-probe-%1").arg(static_cast<qint64>(::getpid()));
    const QByteArray native = QFile::encodeName(probe);
    // O_EXCL makes this fail on an existing file, which is then neither changed nor unlinked.
    const int fd = ::open(native.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0) return false;
    ::close(fd);
    // Only the part after the folder is swapped, since a parent folder may tell case apart. The
    // lookup must come before the unlink.
    const bool folds = Exists(SwappedCase(probe.mid(folder.size())).prepend(folder));
    ::unlink(native.constData());
    return folds;
}

}  // namespace gpscard
