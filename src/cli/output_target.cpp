/*
 * Finishes an OutputTarget once and tests whether a path is taken.
 */
#include "cli/output_target.h"

#include <sys/stat.h>
#include <QFile>

namespace gpscard::cli {

bool OutputTarget::Commit() {
    if (!file_) return false;
    const bool closed = file_->Close();
    // Must be read before the reset below destroys the file.
    nameTaken_ = file_->NameTaken();
    file_.reset();
    return closed;
}

bool PathTaken(const QString& path) {
    struct stat info {};
    // lstat doesn't follow links, so a link to nothing counts as taken too.
    return ::lstat(QFile::encodeName(path).constData(), &info) == 0;
}

}  // namespace gpscard::cli
