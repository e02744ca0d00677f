#pragma once

#include <QString>
#include <QStringList>
#include <cstdint>
#include <map>
#include <optional>
#include <vector>

namespace gpscard::cli {

// One option a command (or the program as a whole) takes. An option with a
// value name takes a value ("-C DIR", "--folder=NAME"); one without is a flag.
struct OptionSpec {
    QString longName;   // without the leading "--"
    QChar shortName;    // null for none
    QString valueName;  // empty for a flag
    QString help;

    // The same option, worded for one command's help.
    OptionSpec WithHelp(QString text) const {
        OptionSpec option = *this;
        option.help = std::move(text);
        return option;
    }
    OptionSpec WithValue(QString name, QString text) const {
        OptionSpec option = WithHelp(std::move(text));
        option.valueName = std::move(name);
        return option;
    }
};

// What the command line said, once parsed: the command, its options and the
// operands in order. Global options stand before or after the command.
struct ParsedLine {
    QString command;  // empty when none was given
    // long name -> every value given, in order ("" for a flag)
    std::map<QString, QStringList> values;
    QStringList operands;

    bool Has(const OptionSpec& option) const { return values.count(option.longName) != 0; }
    // The option's value, the last one given; empty when it was not given.
    QString Value(const OptionSpec& option) const;
    // Every value of an option that may be given more than once.
    QStringList Values(const OptionSpec& option) const;
};

class Messages;

// Parses `args` (without the program name). The first operand that stands
// before any command names the command; `commandOptions` gives the options
// each command takes. "--" ends the options; "-" is an operand.
// A line that can't be parsed is a usage failure (see Messages::FailUsage).
ParsedLine ParseLine(const QStringList& args, const std::vector<OptionSpec>& global,
                     const std::map<QString, std::vector<OptionSpec>>& commandOptions,
                     const Messages& messages);

// An entry range "A-B" or a single number "A", both from 1, A <= B.
struct EntryRange {
    int64_t first = 1;
    int64_t last = 0;
};
std::optional<EntryRange> ParseEntryRange(const QString& text);

// The help lines of a table of options, aligned.
QString OptionHelp(const std::vector<OptionSpec>& options);

// Help lines of names and what they stand for, the second column aligned.
struct HelpRow {
    QString name;
    QString text;
};
QString HelpRows(const std::vector<HelpRow>& rows);

}  // namespace gpscard::cli
