/*
 * Ties a flock to a descriptor kept open for the object's life: the constructor only opens the
 * file, TryTake or Take locks it, and closing the descriptor lets go.
 */
#include "library/library_lock.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <sys/file.h>
#include <unistd.h>
#include <QFile>
#include <cerrno>
#include <cstring>

#include "library/sql_statement.h"
#include "platform/core/folders.h"

namespace gpscard {

LibraryLock::LibraryLock(const QString& library) {
    const QString path = library + QStringLiteral("/.gpscard/lock");
    int error = MakeParentFolders(path);
    if (!error) {
        // O_CLOEXEC keeps the descriptor, and the lock with it, from passing to a program started
        // by exec.
        fd_ = ::open(QFile::encodeName(path).constData(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC,
                     0666);
        if (fd_ < 0) error = errno;
    }
    if (error)
        throw CatalogError(QStringLiteral("cannot open %1: %2")
                               .arg(path, QString::fromLocal8Bit(std::strerror(error))),
                           SQLITE_CANTOPEN);
}

LibraryLock::~LibraryLock() {
    if (fd_ >= 0) ::close(fd_);
}

bool LibraryLock::TryTake() { return ::flock(fd_, LOCK_EX | LOCK_NB) == 0; }

void LibraryLock::Take() {
    // A signal can end the wait early with EINTR; the wait then starts again.
    while (::flock(fd_, LOCK_EX) != 0 && errno == EINTR) {
    }
}

}  // namespace gpscard
