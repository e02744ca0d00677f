/*
 * Holds the table of commands and builds the texts made from it: the program help, a command's own
 * help, its usage line and the version text. Both lists are made on first use and live until the
 * program ends, so references and pointers into them stay valid. A usage line is first cut into
 * pieces, which are then joined on one line or wrapped for the help. The functions return their
 * text and print nothing.
 */
#include "cli/command_table.h"

#include "cli/commands.h"
#include "cli/options.h"
#include "cli/version.h"

namespace gpscard::cli {

// The order of the entries is the order in which ProgramHelp lists the commands.
const std::vector<Command>& Commands() {
    static const std::vector<Command> commands{
        DevicesCommand(), InfoCommand(), ListCommand(),   ExtractCommand(),
        RecoverCommand(), GpxCommand(),  ExportCommand(), MapCommand(),
        ImageCommand(),   TagCommand(),  ImportCommand(), WatchCommand(),
    };
    return commands;
}

// The match is exact and case matters; an unknown name gives null. The pointer leads into the
// table itself, so the caller must not delete it.
const Command* FindCommand(const QString& name) {
    for (const Command& command : Commands())
        if (command.name == name) return &command;
    return nullptr;
}

const std::vector<OptionSpec>& GlobalOptions() {
    static const std::vector<OptionSpec> options{opt::kHelp, opt::kVersion, opt::kAuto,
                                                 opt::kProgress, opt::kNoProgress};
    return options;
}

QString ProgramHelp() {
    QString text = QStringLiteral(
        "Usage: gpscard-cli [global options] COMMAND [options] SOURCE\n"
        "Reads the memory card of a GPS picture logger, or an image file of one, and never "
        "writes to it.\n"
        "SOURCE is a card image file or a block device such as /dev/sdb.\n"
        "\n"
        "Commands:\n");
    std::vector<HelpRow> rows;
    // Names and summaries come from the table, so a new entry there shows up here without a change
    // to this text.
    for (const Command& command : Commands()) rows.push_back({command.name, command.summary});
    text += HelpRows(rows);
    text += QStringLiteral("\nGlobal options:\n") + OptionHelp(GlobalOptions());
    // The status numbers are typed into this text and not taken from constants such as kExitDone,
    // so a change to one of them has to be made here as well.
    text += QStringLiteral(
        "\n'gpscard-cli COMMAND --help' tells what a command does and which options it takes.\n"
        "\n"
        "JSON (--json of info, list and devices): one object per line, its keys always in the\n"
        "same order. A position or height is the shortest number that gives back the float the\n"
        "card stores; times are ISO 8601 in universal time (2026-06-21T07:41:01Z), local\n"
        "times where the entry was taken with their offset (2026-06-21T09:41:01+02:00) and\n"
        "zone. null stands for what is not there or can't be told: a position or height the\n"
        "card stores as no number (NaN or infinite), a size the source or drive does not tell,\n"
        "no entry past the end, no time span, no local time (no position or date), no short\n"
        "source, a drive the user may not read.\n"
        "\n"
        "Exit status:\n"
        "  0    done\n"
        "  1    the job could not be done (source unreadable, not a card, output not "
        "writable)\n"
        "  2    usage error\n"
        "  3    done with problems, each listed on stderr\n"
        "  4    no permission to read the device\n"
        "  130  interrupted (Ctrl-C); the file being written is removed\n");
    return text;
}

namespace {

// Whether `required` names the option, as "-o" or as "--output".
bool NamedIn(const OptionSpec& option, const QString& required) {
    // Whole words are compared: "-o FILE.img" gives "-o" and "FILE.img", so an option is not found
    // by chance inside a value name. An empty `required` gives no words, and then no option counts
    // as named.
    const QStringList words = required.split(u' ', Qt::SkipEmptyParts);
    return words.contains(QStringLiteral("--") + option.longName) ||
           (!option.shortName.isNull() && words.contains(QStringLiteral("-") + option.shortName));
}

// The short form wins where there is one: short name o with value name FILE gives "[-o FILE]",
// while a switch with only the long name json gives "[--json]".
QString OptionInUsage(const OptionSpec& option) {
    QString text = option.shortName.isNull() ? QStringLiteral("--") + option.longName
                                             : QStringLiteral("-") + option.shortName;
    if (!option.valueName.isEmpty()) text += u' ' + option.valueName;
    return u'[' + text + u']';
}

// What follows "gpscard-cli NAME", in pieces that stay on one line.
QStringList UsagePieces(const Command& command) {
    // Options already named in `required` are left out of the brackets, or the usage line would
    // show them twice, once as optional.
    QStringList pieces;
    if (!command.required.isEmpty()) pieces << command.required;
    for (const OptionSpec& option : command.options)
        if (!NamedIn(option, command.required)) pieces << OptionInUsage(option);
    if (!command.operands.isEmpty()) pieces << command.operands;
    return pieces;
}

// The usage line in lines of up to 79 columns, those after the first
// indented below the command's first piece.
QString WrappedUsage(const Command& command) {
    QString text = QStringLiteral("Usage: %1 %2").arg(kProgramName, command.name);
    // One more than the text, for the space before the first piece: after a start of 26 columns,
    // later lines are indented by 27 and line up with that piece.
    const QString indent(text.size() + 1, u' ');
    qsizetype column = text.size();
    for (const QString& piece : UsagePieces(command)) {
        // The 1 is the space before the piece. With an indent of 27 and column 70, a piece of 8
        // just fits (79), while one of 9 would reach 80 and goes to a new line, leaving column at
        // 36. The second test holds back the break while the line has no piece yet, so a piece too
        // long for any line doesn't leave an empty one above it.
        if (column + 1 + piece.size() > 79 && column > indent.size()) {
            text += u'\n' + indent + piece;
            column = indent.size() + piece.size();
        } else {
            text += u' ' + piece;
            column += 1 + piece.size();
        }
    }
    return text;
}

}  // namespace

QString UsageLine(const Command& command) {
    // The same pieces as in the help, but on one line whatever its length, and without the
    // "Usage:" in front.
    return (QStringList{kProgramName, command.name} + UsagePieces(command)).join(u' ');
}

QString CommandHelp(const Command& command) {
    QString text = WrappedUsage(command);
    text += u'\n' + command.description + u'\n';
    // A command without options of its own gets no empty heading; the global ones are listed for
    // every command.
    if (!command.options.empty())
        text += QStringLiteral("\nOptions:\n") + OptionHelp(command.options);
    text += QStringLiteral("\nGlobal options:\n") + OptionHelp(GlobalOptions());
    return text;
}

QString VersionText() {
    return ProgramAndVersion() +
           QStringLiteral("\nLicense GPL-3.0-or-later <https://gnu.org/licenses/gpl.html>.\n");
}

}  // namespace gpscard::cli
