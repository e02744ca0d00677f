#include "cli/picture_naming.h"

#include <QRegularExpression>
#include <cstdio>

#include "cli/command_table.h"
#include "cli/options.h"
#include "pictures/picture_names.h"
#include "platform/core/ansi.h"

namespace gpscard::cli {
namespace {

const QRegularExpression& Placeholder() {
    static const QRegularExpression placeholder(QStringLiteral("\\{([^{}]*)\\}"));
    return placeholder;
}

}  // namespace

std::optional<QString> CheckNamePattern(const QString& pattern) {
    if (pattern.contains(u'/'))
        return QStringLiteral("the name pattern may hold no '/': use -C DIR for the folder");
    QString rest = pattern;
    for (const QRegularExpressionMatch& match : Placeholder().globalMatch(pattern)) {
        const QString name = match.captured(1);
        if (name != QStringLiteral("file") && name != QStringLiteral("date") &&
            name != QStringLiteral("time") && name != QStringLiteral("n"))
            return QStringLiteral("unknown placeholder '{%1}' in the name pattern").arg(name);
    }
    rest.remove(Placeholder());
    if (rest.contains(u'{') || rest.contains(u'}'))
        return QStringLiteral("unmatched brace in the name pattern");
    return std::nullopt;
}

QString DateText(const std::array<int, 3>& dateBytes) {
    const int year = dateBytes[2] < 80 ? 2000 + dateBytes[2] : 1900 + dateBytes[2];
    char text[32];
    const int n =
        std::snprintf(text, sizeof text, "%d-%02d-%02d", year, dateBytes[1], dateBytes[0]);
    return QString::fromLatin1(text, n);
}

QString TimeText(int hour, int minute, int second) {
    char text[32];
    const int n = std::snprintf(text, sizeof text, "%02d%02d%02d", hour, minute, second);
    return QString::fromLatin1(text, n);
}

QString ExpandNamePattern(const QString& pattern, const TocEntry& entry, int64_t number) {
    QString name;
    qsizetype done = 0;
    for (const QRegularExpressionMatch& match : Placeholder().globalMatch(pattern)) {
        name += pattern.mid(done, match.capturedStart() - done);
        const QString key = match.captured(1);
        if (key == QStringLiteral("file"))
            name += FromAnsi(SafeFileNamePart(entry.FileName));
        else if (key == QStringLiteral("date"))
            name += DateText(entry.DateBytes);
        else if (key == QStringLiteral("time"))
            name += TimeText(entry.Hour, entry.Minute, entry.Second);
        else
            name += QString::number(number);
        done = match.capturedEnd();
    }
    name += pattern.mid(done);
    // A card name of "." or ".." must not name a folder.
    if (name.isEmpty() || name == QStringLiteral(".") || name == QStringLiteral(".."))
        name.prepend(u'_');
    return name;
}

QString NamePatternOption(const CommandContext& context) {
    const ParsedLine& line = context.line;
    QString pattern = line.Has(opt::kName) ? line.Value(opt::kName) : kDefaultNamePattern;
    if (const std::optional<QString> problem = CheckNamePattern(pattern))
        context.messages.FailPlain(*problem, kExitUsage);
    return pattern;
}

}  // namespace gpscard::cli
