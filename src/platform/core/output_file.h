#pragma once

#include <sys/types.h>
#include <QByteArrayView>
#include <QString>
#include <cstddef>
#include <memory>

#include "platform/core/writeback.h"

namespace gpscard {

// A file created (or replaced) for writing, with its own write buffer so that
// per-sector writes cost a memcpy. Writing and closing report failure instead
// of hiding it; the caller decides what a failure means.
//
// The bytes go to a file without a name in the same folder (O_TMPFILE),
// mode 0666 less the umask, which a successful Close gives the final name
// (when the name exists: a short-lived ".NAME.XXXXXX.part" name, renamed
// over it at once); it vanishes by itself when dropped or when the program
// dies. Where that can't be had (a file system without it, no /proc), the
// bytes go to such a temporary file beside the final name from the start,
// created new (never through a link, never a FIFO). A successful Close
// renames it over the final name, which replaces a link, FIFO or file of
// that name instead of opening it; until then the old file of that name
// stays as it was. A failed Close, or dropping the object
// without Close, removes the temporary file. While it exists, its path is
// kept for RemovePendingFiles (platform/core/pending_files.h), which a
// signal handler may call.
class OutputFile {
public:
    enum class Replace {
        // Written whole beside the final name, renamed over it when complete.
        Whole,
        // Only for the display file, rewritten at every step of the browser:
        // when the name is a regular file of one name, its old bytes are overwritten and
        // the rest cut off at Close (or when dropped), since a new file in its
        // place makes ext4 push the new blocks to disk at once. Anything else
        // under the name (a link, a FIFO, nothing) is replaced as for Whole.
        InPlace,
        // Never replaces anything: a name that exists is refused at once
        // (the create error, errno EEXIST), and a name something else takes
        // while the file is written makes Close fail with NameTaken() set,
        // leaving what took it as it is.
        Never,
    };
    enum class Sync {
        No,
        // The data, then the rename, are flushed to the disk before Close
        // returns: for card images, which are worth the wait. The data go
        // to the disk's writeback as they are written (platform/core/
        // writeback.h), so that the flush waits for little.
        Yes,
        // As Yes, but the folder (and with it the file's name) is left to
        // the caller, who flushes it once for many files.
        DataOnly,
    };

    // Raises "Datei %s kann nicht erstellt werden" when the file can't be
    // made, also when the final name is a folder.
    explicit OutputFile(const QString& path, Replace replace = Replace::Whole,
                        Sync sync = Sync::No);
    ~OutputFile();
    OutputFile(const OutputFile&) = delete;
    OutputFile& operator=(const OutputFile&) = delete;

    bool Write(const void* data, size_t size);
    // Writes bytes that lie in a mapping of another file, which only the
    // kernel reads: they never pass through the buffer. When the mapping
    // can't be read (its file was cut short meanwhile), what came of it is
    // taken back and false returned with this file as it was, to be written
    // another way; a failed write to this file also gives false, and fails
    // the file as Write does.
    bool WriteMapped(const void* data, size_t size);
    // The file takes the permission bits of what stands under its final
    // name now (a regular file; not followed when a link), and its owner and
    // group where the program may give them; a new file keeps the default.
    // Never set-user-ID or set-group-ID bits. False when the mode could not
    // be given.
    bool KeepModeOfFinalName();
    // Flushes, closes and puts the file under its final name; false when
    // anything written was lost, and then the final name is left alone.
    bool Close();
    // Whether Close failed because the name was taken meanwhile (Never).
    bool NameTaken() const { return nameTaken_; }
    const QString& path() const { return path_; }

private:
    bool Flush();
    // `size` more bytes reached the file.
    void Wrote(size_t size);
    bool OpenInPlace(const QByteArray& native);
    bool OpenUnnamed(const QByteArray& native);
    bool NameUnnamed();
    void OpenTemporary(const QByteArray& native);
    void Finish(bool keep);
    bool PutUnderName();

    QString path_;
    QByteArray native_;
    QByteArray temporary_;  // empty when written in place or unnamed
    bool unnamed_ = false;  // made with O_TMPFILE, named when complete
    bool linked_ = false;   // the unnamed file took the final name itself
    int pendingPlace_ = -1;
    int fd_ = -1;
    bool failed_ = false;
    bool sync_ = false;
    bool syncFolder_ = false;
    bool replaces_ = true;
    bool nameTaken_ = false;
    bool cutAtClose_ = false;  // in place on a regular file: cut to its new length
    off_t written_ = 0;        // bytes that reached the file
    Writeback writeback_;      // with Sync::Yes
    std::unique_ptr<char[]> buffer_;
    size_t used_ = 0;
};

// Writes a text whose lines already end in CR LF, such as a memo's; raises
// the create error, or "Datei %s kann nicht geschrieben werden" when the
// bytes did not all land.
void WriteTextBytes(const QString& path, QByteArrayView text);

}  // namespace gpscard
