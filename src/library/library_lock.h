#pragma once

#include <QString>

namespace gpscard {

// One import at a time into a library: an advisory lock (flock) on
// LIBRARY/.gpscard/lock, held while the import runs and let go when the
// program ends in any way, also when killed. A second import waits, then
// finds the first one's pictures in the catalog.
class LibraryLock {
public:
    // Opens (makes) the lock file; raises CatalogError when it can't.
    explicit LibraryLock(const QString& library);
    ~LibraryLock();
    LibraryLock(const LibraryLock&) = delete;
    LibraryLock& operator=(const LibraryLock&) = delete;

    // Takes the lock if it is free.
    bool TryTake();
    // Waits for the lock.
    void Take();

private:
    int fd_ = -1;
};

}  // namespace gpscard
