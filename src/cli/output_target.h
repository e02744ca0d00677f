#pragma once

#include <sys/stat.h>
#include <QString>
#include <memory>
#include <optional>

#include "platform/core/output_file.h"

namespace gpscard::cli {

// A file the program writes, which an interrupt or a failure takes back:
// what stood under its name before is left as it was, and a file the run
// began under that name is removed.
class OutputTarget {
public:
    // Raises the create error, as OutputFile does.
    explicit OutputTarget(const QString& path);
    ~OutputTarget();
    OutputTarget(const OutputTarget&) = delete;
    OutputTarget& operator=(const OutputTarget&) = delete;

    bool Write(const void* data, size_t size) { return file_->Write(data, size); }
    // Completes the file; false when anything written was lost (the file is
    // then taken back).
    bool Commit();
    // Takes the file back.
    void Abandon();
    const QString& path() const { return path_; }

private:
    QString path_;
    std::optional<struct stat> before_;
    std::unique_ptr<OutputFile> file_;
};

// Whether something (a file, a link, a folder) stands under `path`.
bool PathTaken(const QString& path);

}  // namespace gpscard::cli
