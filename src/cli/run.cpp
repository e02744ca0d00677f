/*
 * Takes the arguments through one command and returns the exit status. The line is parsed against
 * the global options and those of each command, then --help and --version are answered, then the
 * operands are checked, and only then does the command run. Messages, progress and data output are
 * made here and reach the command through its context. Whatever the command returns, an unwritten
 * stdout or an interrupt can still replace the status.
 */
#include "cli/run.h"

#include "cli/command_table.h"
#include "cli/exit_codes.h"
#include "cli/interrupt.h"

namespace gpscard::cli {
namespace {

int UsageFailure(const Messages& messages, const QString& text, const QString& command) {
    messages.SayPlain(text);
    messages.SayPlain(command.isEmpty()
                          ? QStringLiteral("try 'gpscard-cli --help'")
                          : QStringLiteral("try 'gpscard-cli %1 --help'").arg(command));
    return kExitUsage;
}

// A command that reads a card takes one SOURCE, or none with --auto.
std::optional<QString> CheckOperands(const Command& command, const ParsedLine& line) {
    const bool automatic = line.Has(QStringLiteral("auto"));
    if (command.source == SourceUse::None) {
        if (automatic) return QStringLiteral("'%1' takes no --auto").arg(command.name);
        if (!line.operands.isEmpty())
            return QStringLiteral("'%1' takes no SOURCE, but got '%2'")
                .arg(command.name, line.operands.first());
        return std::nullopt;
    }
    // From here the command needs a card, and exactly one of the two ways to name it.
    if (automatic && !line.operands.isEmpty())
        return QStringLiteral("give either SOURCE or --auto, not both");
    if (!automatic && line.operands.isEmpty())
        return QStringLiteral("'%1' needs a SOURCE (an image file or a device) or --auto")
            .arg(command.name);
    if (line.operands.size() > 1)
        return QStringLiteral("'%1' takes one SOURCE, but got '%2' as well")
            .arg(command.name, line.operands.at(1));
    return std::nullopt;
}

}  // namespace

int Run(const QStringList& args) {
    Messages messages;
    DataOut out;

    std::map<QString, std::vector<OptionSpec>> commandOptions;
    for (const Command& command : Commands()) commandOptions[command.name] = command.options;
    ParsedLine line;
    if (const std::optional<UsageError> error =
            ParseLine(args, GlobalOptions(), commandOptions, line))
        return UsageFailure(messages, error->message, line.command);

    const Command* command = FindCommand(line.command);
    // Comes before the test for a missing command, so `--help` works alone.
    if (line.Has(QStringLiteral("help"))) {
        out.Write((command ? CommandHelp(*command) : ProgramHelp()).toUtf8());
        return out.Finish() ? kExitDone : kExitFailed;
    }
    if (line.Has(QStringLiteral("version"))) {
        out.Write(VersionText().toUtf8());
        return out.Finish() ? kExitDone : kExitFailed;
    }
    if (!command) return UsageFailure(messages, QStringLiteral("no command given"), {});
    if (const std::optional<QString> error = CheckOperands(*command, line))
        return UsageFailure(messages, *error, command->name);

    // Declared after messages, which it refers to and may write through when destroyed.
    ProgressLine progress(messages, ProgressWanted(line.Has(QStringLiteral("progress")),
                                                   line.Has(QStringLiteral("no-progress"))));
    CommandContext context{line, messages, progress, out};
    int status = command->run(context);
    // A message below would otherwise run on from a line still on the screen.
    progress.Clear();
    // Finish runs in any case, so that the buffer is flushed; after an interrupt its failure isn't
    // told.
    if (!out.Finish() && status != kExitInterrupted) {
        messages.SayPlain(QStringLiteral("standard output could not be written"));
        status = kExitFailed;
    }
    // Comes last: a caught signal overrides the status even when the command finished its work,
    // giving 130 for Ctrl-C.
    if (Interrupted()) status = InterruptExitCode();
    return status;
}

}  // namespace gpscard::cli
