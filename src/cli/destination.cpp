/*
 * Settles where a command's output goes and refuses a name it must not replace before any output
 * is written. Open makes the object, Write is then called as often as needed, and Finish completes
 * the file or Abandon drops it. Without a file the bytes go to the context's output, and the last
 * two have nothing to do.
 */
#include "cli/destination.h"

#include <sys/stat.h>
#include <QFile>
#include <cerrno>
#include <cstring>

#include "cli/exit_codes.h"
#include "cli/options.h"
#include "platform/core/platform_error.h"

namespace gpscard::cli {

std::unique_ptr<Destination> Destination::Open(CommandContext& context, OutputFile::Sync sync) {
    const QString name =
        context.line.Has(opt::kOutput) ? context.line.Value(opt::kOutput) : QStringLiteral("-");
    if (name == QStringLiteral("-"))
        return std::unique_ptr<Destination>(new Destination(context, name, nullptr));
    // Only a file is ever replaced: a device node, a socket or a FIFO (or a
    // link to one) under the name stays as it is, even with --force.
    struct stat info {};
    // A stat that fails, as for a name not there yet, refuses nothing here. A directory passes
    // this test too and is left to the steps below.
    if (::stat(QFile::encodeName(name).constData(), &info) == 0 && !S_ISREG(info.st_mode) &&
        !S_ISDIR(info.st_mode))
        context.messages.Fail(
            QStringLiteral("%1 is no regular file (a device, socket or FIFO); it is never "
                           "replaced, and \"-\" writes to stdout")
                .arg(name));
    const bool force = context.line.Has(opt::kForce);
    if (PathTaken(name) && !force)
        context.messages.Fail(QStringLiteral("%1 exists; --force replaces it").arg(name));
    try {
        // The constructor is private, so make_unique could not call it.
        return std::unique_ptr<Destination>(
            new Destination(context, name, std::make_unique<OutputTarget>(name, sync, force)));
    } catch (const PlatformError&) {
        context.messages.Fail(QStringLiteral("cannot create %1: %2")
                                  .arg(name, QString::fromLocal8Bit(std::strerror(errno))));
    }
}

Destination::Destination(CommandContext& context, QString name, std::unique_ptr<OutputTarget> file)
    : context_(context), name_(std::move(name)), file_(std::move(file)) {}

bool Destination::Write(const QByteArray& bytes) {
    // For stdout the result is always true, so false speaks of the file alone.
    if (!file_) {
        context_.out.Write(bytes);
        return true;
    }
    return file_->Write(bytes.constData(), static_cast<size_t>(bytes.size()));
}

bool Destination::Finish() {
    if (!file_ || file_->Commit()) return true;
    // A name that was free in Open may be taken by the time of Commit. That case gets its own
    // message; any other failure shows only in the false result.
    if (file_->NameTaken())
        context_.messages.Say(
            QStringLiteral("%1 was made meanwhile by something else; left as it is").arg(name_));
    return false;
}

void Destination::Abandon() {
    if (file_) file_->Abandon();
}

}  // namespace gpscard::cli
