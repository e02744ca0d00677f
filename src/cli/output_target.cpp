#include "cli/output_target.h"

#include <QFile>
#include <cstdio>

namespace gpscard::cli {
namespace {

std::optional<struct stat> StatOf(const QString& path) {
    struct stat info {};
    if (::lstat(QFile::encodeName(path).constData(), &info) != 0) return std::nullopt;
    return info;
}

bool Same(const struct stat& a, const struct stat& b) {
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino && a.st_size == b.st_size &&
           a.st_mtim.tv_sec == b.st_mtim.tv_sec && a.st_mtim.tv_nsec == b.st_mtim.tv_nsec;
}

}  // namespace

OutputTarget::OutputTarget(const QString& path)
    : path_(path), before_(StatOf(path)), file_(std::make_unique<OutputFile>(path)) {}

OutputTarget::~OutputTarget() {
    if (file_) Abandon();
}

bool OutputTarget::Commit() {
    if (!file_->Close()) {
        Abandon();
        return false;
    }
    file_.reset();
    return true;
}

void OutputTarget::Abandon() {
    file_.reset();
    // Whatever now stands under the name and differs from what stood there
    // before is this run's unfinished file.
    const std::optional<struct stat> now = StatOf(path_);
    if (now && (!before_ || !Same(*before_, *now)))
        std::remove(QFile::encodeName(path_).constData());
}

bool PathTaken(const QString& path) { return StatOf(path).has_value(); }

}  // namespace gpscard::cli
