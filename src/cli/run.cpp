/*
 * Takes one command line from parsing to exit status. The parsed line picks a command, its
 * operands are checked against how that command takes its source, and its run function gets a
 * context holding the line, messages, progress and output. A CommandExit thrown on the way becomes
 * the status, and then the progress line, the output and a pending interrupt are settled in that
 * order, each able to see what came before.
 */
#include "cli/run.h"

#include "cli/command_table.h"
#include "cli/exit_codes.h"
#include "cli/interrupt.h"
#include "cli/options.h"
#include "geo/local_time.h"

namespace gpscard::cli {
namespace {

// A command that reads a card takes one SOURCE, or none with --auto.
void CheckOperands(const Command& command, const ParsedLine& line, const Messages& messages) {
    const auto fail = [&](const QString& text) { messages.FailUsage(text, command.name); };
    const bool automatic = line.Has(opt::kAuto);
    // With --list such a command reads no card, so it is held to the same rule as one that takes
    // no source.
    const bool listing = command.source == SourceUse::RequiredUnlessList && line.Has(opt::kList);
    if (command.source == SourceUse::None || listing) {
        if (automatic) fail(QStringLiteral("'%1' takes no --auto").arg(command.name));
        if (!line.operands.isEmpty())
            fail(QStringLiteral("'%1' takes no SOURCE, but got '%2'")
                     .arg(command.name, line.operands.first()));
        return;
    }
    if (command.source == SourceUse::CardOption) {
        // Equal means both were given or neither was; exactly one of the two names the card, which
        // leaves the operands free to be the pictures.
        if (automatic == line.Has(opt::kCard))
            fail(QStringLiteral("give either --card SOURCE or --auto"));
        if (line.operands.isEmpty())
            fail(QStringLiteral("'%1' needs the pictures: a folder or files").arg(command.name));
        return;
    }
    if (automatic && !line.operands.isEmpty())
        fail(QStringLiteral("give either SOURCE or --auto, not both"));
    if (!automatic && line.operands.isEmpty())
        fail(QStringLiteral("'%1' needs a SOURCE (an image file or a device) or --auto")
                 .arg(command.name));
    if (line.operands.size() > 1)
        fail(QStringLiteral("'%1' takes one SOURCE, but got '%2' as well")
                 .arg(command.name, line.operands.at(1)));
}

// The program's text for --help or --version.
int WriteText(DataOut& out, const QString& text) {
    out.Write(text.toUtf8());
    return out.Finish() ? kExitDone : kExitFailed;
}

}  // namespace

int Run(const QStringList& args) {
    // These stand outside the try block because the steps after the catch still use them.
    Messages messages;
    DataOut out;
    std::map<QString, std::vector<OptionSpec>> commandOptions;
    for (const Command& command : Commands()) commandOptions[command.name] = command.options;

    int status = kExitDone;
    // Stays empty until the line has been parsed and checked, so a usage error has no progress
    // line to clear.
    std::optional<ProgressLine> progress;
    try {
        const ParsedLine line = ParseLine(args, GlobalOptions(), commandOptions, messages);
        const Command* command = FindCommand(line.command);
        // Help and version come before the check for a command, so both work without one.
        if (line.Has(opt::kHelp))
            return WriteText(out, command ? CommandHelp(*command) : ProgramHelp());
        if (line.Has(opt::kVersion)) return WriteText(out, VersionText());
        // The dereference on the next line relies on FailUsage leaving by an exception.
        if (!command) messages.FailUsage(QStringLiteral("no command given"));
        CheckOperands(*command, line, messages);

        progress.emplace(messages,
                         ProgressWanted(line.Has(opt::kProgress), line.Has(opt::kNoProgress)));
        CommandContext context{line, messages, *progress, out};
        status = command->run(context);
        // A local time shown in universal time for want of its zone is told
        // once, whichever command showed it.
        for (const GeoProblem& notice : TakeZoneNotices()) {
            messages.Say(QStringLiteral("%1: %2").arg(notice.code, notice.text));
            context.problems = true;
        }
        // Only a clean status is lowered to kExitProblems; a worse one from the command is kept.
        if (status == kExitDone && context.problems) status = kExitProblems;
    } catch (const CommandExit& exit) {
        status = exit.status;
    }
    if (progress) progress->Clear();
    // A failed write overrides the command's status, except after an interruption, where cut-off
    // output is no news.
    if (!out.Finish() && status != kExitInterrupted) {
        messages.SayPlain(QStringLiteral("standard output could not be written"));
        status = kExitFailed;
    }
    // Last, so that an interrupt decides the exit code whatever status the command returned.
    if (Interrupted()) status = InterruptExitCode();
    return status;
}

}  // namespace gpscard::cli
