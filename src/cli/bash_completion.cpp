/*
 * Writes a bash function as text, filled from the command and option tables, so that a change to a
 * table reaches the completion without an edit here. The script first finds the command among the
 * words typed, then picks that command's branch. In it ValueCases answers for the word after an
 * option that takes a value; otherwise the script's last part offers option names or files.
 */
#include "cli/bash_completion.h"

#include <QStringList>

#include "cli/command_table.h"
#include "documents/document_formats.h"

namespace gpscard::cli {
namespace {

// Both spellings of an option become separate words, as compgen -W matches whole words by their
// beginning.
QStringList OptionWords(const std::vector<OptionSpec>& options) {
    QStringList words;
    for (const OptionSpec& option : options) {
        words << QStringLiteral("--") + option.longName;
        if (!option.shortName.isNull()) words << QStringLiteral("-") + option.shortName;
    }
    return words;
}

// What bash offers after the option: "compgen" arguments.
QString ValueCompletion(const OptionSpec& option) {
    // The tests run in order and the first match wins: "FILE|none" begins with FILE and completes
    // to files, not to the word none.
    const QString& value = option.valueName;
    // Folders: the output's, a library's, its backup's.
    if (value == QLatin1String("DIR") || value == QLatin1String("LIBRARY") ||
        value == QLatin1String("BACKUP"))
        return QStringLiteral("-d");
    if (value.startsWith(QLatin1String("FILE")) || value == QLatin1String("SOURCE"))
        return QStringLiteral("-f");
    if (value == QLatin1String("FORMAT")) {
        QStringList names;
        // Formats marked ownCommand are left out of the words offered.
        for (const DocumentFormat& format : DocumentFormats())
            if (!format.ownCommand) names << format.name;
        return QStringLiteral("-W '%1'").arg(names.join(u' '));
    }
    if (value == QLatin1String("ZONE")) return QStringLiteral("-W 'system UTC'");
    if (value.endsWith(QLatin1String("|none"))) return QStringLiteral("-W 'none'");
    // No arguments: ValueCases then writes a branch that offers nothing.
    return {};
}

// "-C|--dir) COMPREPLY=(...) ;;" for every option with a value.
QString ValueCases(const std::vector<OptionSpec>& options) {
    QString text;
    QStringList seen;
    for (const OptionSpec& option : options) {
        // Flags take no value, so the word after one is completed as usual. A long name met again
        // is skipped, since bash would only ever take the first matching branch.
        if (option.valueName.isEmpty() || seen.contains(option.longName)) continue;
        seen << option.longName;
        QString pattern = QStringLiteral("--") + option.longName;
        if (!option.shortName.isNull())
            pattern = QStringLiteral("-") + option.shortName + u'|' + pattern;
        const QString values = ValueCompletion(option);
        text += QStringLiteral("      %1)\n").arg(pattern);
        if (!values.isEmpty())
            text += QStringLiteral("        mapfile -t COMPREPLY < <(compgen %1 -- \"$cur\")\n")
                        .arg(values);
        // Leaves the whole function, also when there is nothing to offer; otherwise the end of the
        // script would suggest options or files in place of the value.
        text += QStringLiteral("        return ;;\n");
    }
    return text;
}

}  // namespace

QString BashCompletion() {
    QStringList names;
    for (const Command& command : Commands()) names << command.name;
    const QString global = OptionWords(GlobalOptions()).join(u' ');

    // The two-argument arg() fills both places in one pass, so a % in the inserted words is not
    // taken for another place. The words land inside quotes of the script and must hold no quotes
    // themselves.
    QString text = QStringLiteral(
                       "# bash completion for gpscard-cli, made from its own option table.\n"
                       "_gpscard_cli() {\n"
                       "  local cur=${COMP_WORDS[COMP_CWORD]} prev=${COMP_WORDS[COMP_CWORD-1]}\n"
                       "  local command='' i\n"
                       "  # Global options are flags: the first other word is the command.\n"
                       "  for ((i = 1; i < COMP_CWORD; i++)); do\n"
                       "    case ${COMP_WORDS[i]} in -*) ;; *) command=${COMP_WORDS[i]}; break ;; "
                       "esac\n"
                       "  done\n"
                       "  local global='%1'\n"
                       "  if [ -z \"$command\" ]; then\n"
                       "    mapfile -t COMPREPLY < <(compgen -W \"%2 $global\" -- \"$cur\")\n"
                       "    return\n"
                       "  fi\n"
                       "  local options=''\n"
                       "  case $command in\n")
                       .arg(global, names.join(u' '));
    for (const Command& command : Commands()) {
        text += QStringLiteral("    %1)\n").arg(command.name);
        text += QStringLiteral("      options='%1'\n").arg(OptionWords(command.options).join(u' '));
        const QString cases = ValueCases(command.options);
        // Without an option that takes a value there is no inner case at all.
        if (!cases.isEmpty())
            text += QStringLiteral("      case $prev in\n%1      esac\n").arg(cases);
        text += QStringLiteral("      ;;\n");
    }
    // An unknown command gets no suggestions. For a known one, a word beginning with a dash
    // completes to its options and the global ones, and other words to file names.
    text += QStringLiteral(
        "    *) return ;;\n"
        "  esac\n"
        "  if [[ $cur == -* ]]; then\n"
        "    mapfile -t COMPREPLY < <(compgen -W \"$options $global\" -- \"$cur\")\n"
        "  else\n"
        "    mapfile -t COMPREPLY < <(compgen -f -- \"$cur\")\n"
        "  fi\n"
        "}\n"
        "complete -o filenames -F _gpscard_cli gpscard-cli\n");
    return text;
}

}  // namespace gpscard::cli
