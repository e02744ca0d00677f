#pragma once

#include <QString>
#include <vector>

#include "cli/arguments.h"
#include "cli/messages.h"
#include "cli/progress_line.h"

namespace gpscard::cli {

// What a command is handed when it runs.
struct CommandContext {
    const ParsedLine& line;
    Messages& messages;
    ProgressLine& progress;
    DataOut& out;
    // A problem was told that doesn't end the command: it ends with 3.
    bool problems = false;
};

// Whether a command reads a card: SOURCE (or --auto) is then required; or
// --card SOURCE (or --auto), beside one or more operands of its own; or
// SOURCE as for Required, but none with --list.
enum class SourceUse { None, Required, CardOption, RequiredUnlessList };

// One command of the program. A new command is one more entry in
// Commands(); a new option is one more OptionSpec in cli/options.h, named in
// the lists of the commands that take it.
struct Command {
    QString name;
    QString summary;  // one line, for the program's --help
    // The usage line is made from these and the option table: "gpscard-cli
    // NAME", the options that must be given ("-o FILE.img"), every other
    // option of the table in brackets, then the operands ("SOURCE").
    QString required;
    QString operands;
    QString description;  // the paragraph of the command's --help
    std::vector<OptionSpec> options;
    SourceUse source = SourceUse::Required;
    // Gives 0, or 3 for a job done with problems; a command that can't go on
    // throws CommandExit after saying why.
    int (*run)(CommandContext& context) = nullptr;
};

const std::vector<Command>& Commands();
const Command* FindCommand(const QString& name);

// Options every command takes.
const std::vector<OptionSpec>& GlobalOptions();

QString ProgramHelp();
QString CommandHelp(const Command& command);
// "gpscard-cli NAME REQUIRED [--option VALUE] ... OPERANDS".
QString UsageLine(const Command& command);
QString VersionText();

}  // namespace gpscard::cli
