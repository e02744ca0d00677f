/*
 * Makes folder chains from the top down, one mkdir a level, and stops at the first step that
 * fails. Folders made before the failure stay. MakeFolders follows links on its way, while
 * MakeFoldersBelow checks each level under its base for them.
 */
#include "platform/core/folders.h"

#include <sys/stat.h>
#include <QFile>
#include <cerrno>

namespace gpscard {

int MakeFolders(const QString& dir) {
    const QByteArray native = QFile::encodeName(dir);
    if (native.isEmpty()) return 0;
    // Each prefix ending before a '/' (and the whole path) is made in turn.
    for (qsizetype end = 1; end <= native.size(); ++end) {
        if (end < native.size() && native[end] != '/') continue;
        // Skips the empty parts of doubled and trailing slashes, and the root: "a//b/" makes "a",
        // then "a//b".
        if (native[end - 1] == '/') continue;
        const QByteArray prefix = native.left(end);
        if (::mkdir(prefix.constData(), 0777) == 0) continue;
        // Kept at once, since the stat below may overwrite errno.
        const int error = errno;
        struct stat info {};
        // stat follows links, so a link to a folder passes as one; anything else of that name
        // gives ENOTDIR.
        if (error == EEXIST && ::stat(prefix.constData(), &info) == 0 && S_ISDIR(info.st_mode))
            continue;
        return error == EEXIST ? ENOTDIR : error;
    }
    return 0;
}

int MakeFoldersBelow(const QString& base, const QString& relative, bool replaceLinks) {
    if (const int error = MakeFolders(base)) return error;
    QByteArray at = QFile::encodeName(base);
    for (const QString& part : relative.split(u'/', Qt::SkipEmptyParts)) {
        if (!at.isEmpty() && !at.endsWith('/')) at += '/';
        at += QFile::encodeName(part);
        struct stat info {};
        // lstat sees the link itself, where stat would report its target. If it fails for whatever
        // reason, mkdir below is tried and gives the errno.
        if (::lstat(at.constData(), &info) == 0) {
            if (S_ISDIR(info.st_mode)) continue;
            if (!S_ISLNK(info.st_mode)) return ENOTDIR;
            if (!replaceLinks) return ELOOP;
            if (::unlink(at.constData()) != 0) return errno;
        }
        if (::mkdir(at.constData(), 0777) != 0) return errno;
    }
    return 0;
}

int MakeParentFolders(const QString& filePath) {
    const qsizetype slash = filePath.lastIndexOf(u'/');
    // A bare name and a file right under "/" need no folder made.
    return slash > 0 ? MakeFolders(filePath.left(slash)) : 0;
}

}  // namespace gpscard
