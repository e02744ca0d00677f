#include "cli/destination.h"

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
    if (PathTaken(name) && !context.line.Has(opt::kForce))
        context.messages.Fail(QStringLiteral("%1 exists; --force replaces it").arg(name));
    try {
        return std::unique_ptr<Destination>(
            new Destination(context, name, std::make_unique<OutputTarget>(name, sync)));
    } catch (const PlatformError&) {
        context.messages.Fail(QStringLiteral("cannot create %1: %2")
                                  .arg(name, QString::fromLocal8Bit(std::strerror(errno))));
    }
}

Destination::Destination(CommandContext& context, QString name, std::unique_ptr<OutputTarget> file)
    : context_(context), name_(std::move(name)), file_(std::move(file)) {}

bool Destination::Write(const QByteArray& bytes) {
    if (!file_) {
        context_.out.Write(bytes);
        return true;
    }
    return file_->Write(bytes.constData(), static_cast<size_t>(bytes.size()));
}

bool Destination::Finish() { return file_ ? file_->Commit() : true; }

void Destination::Abandon() {
    if (file_) file_->Abandon();
}

}  // namespace gpscard::cli
