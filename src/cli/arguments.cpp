/*
 * Turns the argument list into a ParsedLine and lays out help text from the same option tables.
 * ParseLine walks the arguments once; the first operand picks the command, and from then on that
 * command's options are looked up ahead of the global ones. Values are filed under the long name
 * whichever spelling was typed, and Value and Values read them back by it. Errors go to
 * Messages::FailUsage, which ParseLine relies on not to return.
 */
#include "cli/arguments.h"

#include <QRegularExpression>

#include "cli/messages.h"

namespace gpscard::cli {
namespace {

const OptionSpec* FindLong(const std::vector<OptionSpec>& known, const QString& name) {
    for (const OptionSpec& option : known)
        if (option.longName == name) return &option;
    return nullptr;
}

const OptionSpec* FindShort(const std::vector<OptionSpec>& known, QChar name) {
    // A null short name marks an option that has none, so it must not match even a null character.
    for (const OptionSpec& option : known)
        if (!option.shortName.isNull() && option.shortName == name) return &option;
    return nullptr;
}

// Looks an option up among the command's options first, then the global ones.
class OptionLookup {
public:
    // Keeps references to the tables, so it must not outlive them; `command` is null as long as no
    // command was named.
    OptionLookup(const std::vector<OptionSpec>& global, const std::vector<OptionSpec>* command)
        : global_(global), command_(command) {}
    const OptionSpec* Long(const QString& name) const {
        const OptionSpec* option = command_ ? FindLong(*command_, name) : nullptr;
        return option ? option : FindLong(global_, name);
    }
    const OptionSpec* Short(QChar name) const {
        const OptionSpec* option = command_ ? FindShort(*command_, name) : nullptr;
        return option ? option : FindShort(global_, name);
    }

private:
    const std::vector<OptionSpec>& global_;
    const std::vector<OptionSpec>* command_;
};

QString Where(const ParsedLine& parsed) {
    return parsed.command.isEmpty() ? QString() : QStringLiteral(" for '%1'").arg(parsed.command);
}

}  // namespace

// Of "-C a -C b" this gives "b". An empty result can also mean an option given with an empty
// value; Has tells the two apart.
QString ParsedLine::Value(const OptionSpec& option) const {
    const auto it = values.find(option.longName);
    return it == values.end() ? QString() : it->second.last();
}

QStringList ParsedLine::Values(const OptionSpec& option) const {
    const auto it = values.find(option.longName);
    return it == values.end() ? QStringList() : it->second;
}

ParsedLine ParseLine(const QStringList& args, const std::vector<OptionSpec>& global,
                     const std::map<QString, std::vector<OptionSpec>>& commandOptions,
                     const Messages& messages) {
    ParsedLine parsed;
    // Takes parsed.command as it stands at the time of the call. The code after a call relies on
    // it not coming back: it would go on with an end iterator or a null option.
    const auto fail = [&](const QString& text) { messages.FailUsage(text, parsed.command); };
    const std::vector<OptionSpec>* command = nullptr;
    bool optionsEnded = false;
    for (qsizetype i = 0; i < args.size(); ++i) {
        const QString& arg = args[i];
        // A lone "-" has to be caught here, since the short option branch reads the character
        // after the dash.
        if (optionsEnded || arg == QStringLiteral("-") || !arg.startsWith(u'-')) {
            // After "--" an operand no longer names a command: "-- list" leaves the command empty
            // and files "list" as an operand.
            if (parsed.command.isEmpty() && !optionsEnded) {
                const auto it = commandOptions.find(arg);
                if (it == commandOptions.end())
                    fail(QStringLiteral("unknown command '%1'").arg(arg));
                parsed.command = arg;
                command = &it->second;
            } else {
                parsed.operands << arg;
            }
            continue;
        }
        if (arg == QStringLiteral("--")) {
            optionsEnded = true;
            continue;
        }
        // Made anew for each option because `command` may have been set since the last one. An
        // option that only a command takes is therefore unknown in front of that command.
        const OptionLookup lookup(global, command);
        const OptionSpec* option = nullptr;
        std::optional<QString> attached;
        if (arg.startsWith(QStringLiteral("--"))) {
            // In "--folder=NAME" the sign is at 8, so the name is the 6 characters from 2 and the
            // value starts at 9. "--folder=" attaches an empty value, which still counts as one.
            const qsizetype eq = arg.indexOf(u'=');
            const QString name = arg.mid(2, eq < 0 ? -1 : eq - 2);
            if (eq >= 0) attached = arg.mid(eq + 1);
            option = lookup.Long(name);
            if (!option) fail(QStringLiteral("unknown option '--%1'%2").arg(name, Where(parsed)));
        } else {
            option = lookup.Short(arg.at(1));
            if (!option)
                fail(QStringLiteral("unknown option '-%1'%2").arg(arg.at(1), Where(parsed)));
            // "-CDIR" attaches "DIR". Flags can't be joined: "-ab" is flag a with the value "b",
            // and a flag takes none.
            if (arg.size() > 2) attached = arg.mid(2);
        }
        QString value;
        if (option->valueName.isEmpty()) {
            if (attached)
                fail(QStringLiteral("option '--%1' takes no value").arg(option->longName));
        } else if (attached) {
            value = *attached;
        } else if (i + 1 < args.size()) {
            // The next argument is taken as it is, even one that begins with a dash, and the loop
            // then skips it.
            value = args[++i];
        } else {
            fail(QStringLiteral("option '--%1' needs a value (%2)")
                     .arg(option->longName, option->valueName));
        }
        // A flag appends an empty string, so that Has finds its key.
        parsed.values[option->longName].append(value);
    }
    return parsed;
}

std::optional<EntryRange> ParseEntryRange(const QString& text) {
    // At most ten digits, so that both numbers fit an int64_t.
    static const QRegularExpression pattern(QStringLiteral("^(\\d{1,10})(?:-(\\d{1,10}))?$"));
    const QRegularExpressionMatch match = pattern.match(text);
    if (!match.hasMatch()) return std::nullopt;
    EntryRange range;
    range.first = match.captured(1).toLongLong();
    range.last = match.hasCaptured(2) ? match.captured(2).toLongLong() : range.first;
    // "7" gives 7 to 7 and "3-9" gives 3 to 9; "0" and "9-3" are refused.
    if (range.first < 1 || range.last < range.first) return std::nullopt;
    return range;
}

QString OptionHelp(const std::vector<OptionSpec>& options) {
    std::vector<HelpRow> rows;
    for (const OptionSpec& option : options) {
        // Four spaces take the place of "-C, ", which keeps the long names in one column.
        QString head = option.shortName.isNull() ? QStringLiteral("    ")
                                                 : QStringLiteral("-%1, ").arg(option.shortName);
        head += QStringLiteral("--") + option.longName;
        if (!option.valueName.isEmpty()) head += u' ' + option.valueName;
        rows.push_back({head, option.help});
    }
    return HelpRows(rows);
}

QString HelpRows(const std::vector<HelpRow>& rows) {
    qsizetype width = 0;
    // The longest name sets the column: with 20 characters the texts start after 24, two of indent
    // and two of gap included.
    for (const HelpRow& row : rows) width = std::max(width, row.name.size());
    QString text;
    for (const HelpRow& row : rows)
        text += QStringLiteral("  ") + row.name.leftJustified(width + 2) + row.text + u'\n';
    return text;
}

}  // namespace gpscard::cli
