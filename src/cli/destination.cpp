/*
 * Gives a command one way to write its output, whether that goes to a file or to stdout. Open
 * picks the target, Write passes the bytes on, and then either Finish completes the file or
 * Abandon takes it back. A null `file_` stands for stdout throughout, where Finish and Abandon
 * have nothing to do.
 */
#include "cli/destination.h"

#include <cerrno>
#include <cstring>

#include "cli/exit_codes.h"
#include "platform/core/platform_error.h"

namespace gpscard::cli {

std::unique_ptr<Destination> Destination::Open(CommandContext& context, int& status,
                                               OutputFile::Sync sync) {
    const QString name = context.line.Has(QStringLiteral("output"))
                             ? context.line.Value(QStringLiteral("output"))
                             : QStringLiteral("-");
    if (name == QStringLiteral("-"))
        return std::unique_ptr<Destination>(new Destination(context, name, nullptr));
    // Tested before the target is created, so that a refusal leaves the existing file untouched.
    if (PathTaken(name) && !context.line.Has(QStringLiteral("force"))) {
        context.messages.Say(QStringLiteral("%1 exists; --force replaces it").arg(name));
        status = kExitFailed;
        return nullptr;
    }
    try {
        return std::unique_ptr<Destination>(
            new Destination(context, name, std::make_unique<OutputTarget>(name, sync)));
    } catch (const PlatformError&) {
        context.messages.Say(QStringLiteral("cannot create %1: %2")
                                 .arg(name, QString::fromLocal8Bit(std::strerror(errno))));
        status = kExitFailed;
        return nullptr;
    }
}

Destination::Destination(CommandContext& context, QString name, std::unique_ptr<OutputTarget> file)
    : context_(context), name_(std::move(name)), file_(std::move(file)) {}

// False can come only from a file; for stdout the bytes are handed to the context's output and the
// result is true.
bool Destination::Write(const QByteArray& bytes) {
    if (!file_) {
        context_.out.Write(bytes);
        return true;
    }
    return file_->Write(bytes.constData(), static_cast<size_t>(bytes.size()));
}

// A command must check this result too, because a file can still fail when it is committed after
// each write went well.
bool Destination::Finish() { return file_ ? file_->Commit() : true; }

void Destination::Abandon() {
    if (file_) file_->Abandon();
}

OptionSpec OutputOption(const QString& valueName) {
    return {QStringLiteral("output"), u'o', valueName,
            QStringLiteral("write to %1 (\"-\" for stdout)").arg(valueName)};
}

OptionSpec ForceOption() {
    return {QStringLiteral("force"), {}, {}, QStringLiteral("replace an existing file")};
}

}  // namespace gpscard::cli
