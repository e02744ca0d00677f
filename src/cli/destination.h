#pragma once

#include <QByteArray>
#include <QString>
#include <memory>

#include "cli/command_table.h"
#include "cli/output_target.h"

namespace gpscard::cli {

// Where a command's one output goes: a file given with -o, or stdout for
// "-" (and when -o is missing). A file that exists is replaced only with
// --force.
class Destination {
public:
    // A file that may not or can't be made ends the command. Dropped
    // unfinished, it takes the file back.
    static std::unique_ptr<Destination> Open(CommandContext& context,
                                             OutputFile::Sync sync = OutputFile::Sync::No);

    bool Write(const QByteArray& bytes);
    // Completes the file; false when it could not be written whole.
    bool Finish();
    // Takes back a file that was not finished.
    void Abandon();
    // The file's path, or "-" for stdout.
    const QString& Name() const { return name_; }

private:
    Destination(CommandContext& context, QString name, std::unique_ptr<OutputTarget> file);

    CommandContext& context_;
    QString name_;
    std::unique_ptr<OutputTarget> file_;  // none: stdout
};

}  // namespace gpscard::cli
