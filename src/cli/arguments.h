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
};

// What the command line said, once parsed: the command, its options and the
// operands in order. Global options stand before or after the command.
struct ParsedLine {
    QString command;                    // empty when none was given
    std::map<QString, QString> values;  // long name -> value ("" for a flag)
    QStringList operands;

    bool Has(const QString& longName) const { return values.count(longName) != 0; }
    QString Value(const QString& longName) const;
};

// A usage error, worded for the user.
struct UsageError {
    QString message;
};

// Parses `args` (without the program name). The first operand that stands
// before any command names the command; `commandOptions` gives the options
// each command takes. "--" ends the options; "-" is an operand.
std::optional<UsageError> ParseLine(
    const QStringList& args, const std::vector<OptionSpec>& global,
    const std::map<QString, std::vector<OptionSpec>>& commandOptions, ParsedLine& parsed);

// An entry range "A-B" or a single number "A", both from 1, A <= B.
struct EntryRange {
    int64_t first = 1;
    int64_t last = 0;
};
std::optional<EntryRange> ParseEntryRange(const QString& text);

// The help lines of a table of options, aligned.
QString OptionHelp(const std::vector<OptionSpec>& options);

}  // namespace gpscard::cli
