#pragma once

#include <QString>
#include <memory>

#include "platform/core/output_file.h"

namespace gpscard::cli {

// A file the program writes. It reaches its name only when complete: taken
// back (by Abandon, a failed Commit, or dropping it), it leaves what stood
// under that name as it was.
class OutputTarget {
public:
    // Raises the create error, as OutputFile does.
    explicit OutputTarget(const QString& path, OutputFile::Sync sync = OutputFile::Sync::No)
        : path_(path),
          file_(std::make_unique<OutputFile>(path, OutputFile::Replace::Whole, sync)) {}

    bool Write(const void* data, size_t size) { return file_ && file_->Write(data, size); }
    // See OutputFile::WriteMapped.
    bool WriteMapped(const void* data, size_t size) {
        return file_ && file_->WriteMapped(data, size);
    }
    // Puts the file under its name; false when anything written was lost.
    bool Commit();
    void Abandon() { file_.reset(); }
    const QString& path() const { return path_; }

private:
    QString path_;
    std::unique_ptr<OutputFile> file_;
};

// Whether something (a file, a link, a folder) stands under `path`.
bool PathTaken(const QString& path);

}  // namespace gpscard::cli
