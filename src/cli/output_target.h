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
    // Raises the create error, as OutputFile does. Unless `replaces`, the
    // name must stay free until Commit (see OutputFile::Replace::Never).
    explicit OutputTarget(const QString& path, OutputFile::Sync sync = OutputFile::Sync::No,
                          bool replaces = true)
        : path_(path),
          file_(std::make_unique<OutputFile>(
              path, replaces ? OutputFile::Replace::Whole : OutputFile::Replace::Never, sync)) {}

    bool Write(const void* data, size_t size) { return file_ && file_->Write(data, size); }
    // See OutputFile::KeepModeOfFinalName.
    bool KeepModeOfFinalName() { return file_ && file_->KeepModeOfFinalName(); }
    // Puts the file under its name; false when anything written was lost.
    bool Commit();
    // Whether Commit failed because something else took the name meanwhile.
    bool NameTaken() const { return nameTaken_; }
    void Abandon() { file_.reset(); }
    const QString& path() const { return path_; }

private:
    QString path_;
    std::unique_ptr<OutputFile> file_;
    bool nameTaken_ = false;
};

// Whether something (a file, a link, a folder) stands under `path`.
bool PathTaken(const QString& path);

}  // namespace gpscard::cli
