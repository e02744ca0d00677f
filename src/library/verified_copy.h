#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace gpscard {

// What became of one file that was to hold `bytes`.
struct VerifiedCopy {
    enum class Kind {
        Written,   // written, synced, read back from the disk: equal
        Adopted,   // was there already with exactly these bytes (an earlier
                   // run that ended before the catalog knew of it)
        Taken,     // something else stands under the name; left as it is
        Mismatch,  // read back, it differs; the file was removed again
        Failed,    // could not be made, written or read back
    };
    Kind kind = Kind::Failed;
    int error = 0;  // errno for Failed, when one is known
    QString why;    // for Mismatch and Failed
};

// Writes `bytes` to `root`/`relative` (its folders made as needed; a link
// among the folders below `root` is refused with ELOOP) without ever
// replacing a file: the file gets its name only when complete and synced
// to the disk. Then it is read back from the disk, not from the page
// cache: with O_DIRECT where the file system takes it, otherwise after its
// cached pages were dropped (they are clean after the sync, so the kernel
// lets them go). Only a file read back equal counts as written.
// With `syncFolder` false, the file's folder (and so its name) is left for
// the caller to flush, once for many files (SyncFolders).
VerifiedCopy WriteVerified(const QString& root, const QString& relative, const QByteArray& bytes,
                           bool syncFolder = true);

// Flushes each folder to the disk, and the folder above it (which holds it
// when it was made new); false when one could not be.
bool SyncFolders(const QStringList& folders);

// Whether the file under `path` holds exactly `bytes`, read from the disk
// as WriteVerified reads it; a read error gives false.
bool ReadsBackAs(const QString& path, const QByteArray& bytes, QString* why = nullptr);

}  // namespace gpscard
