#include "cli/picture_naming.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QSet>
#include <cstdio>

#include "card/card_reader.h"
#include "cli/card_source.h"
#include "cli/command_table.h"
#include "cli/options.h"
#include "geo/picture_zone.h"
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
        static const QStringList known{QStringLiteral("file"),      QStringLiteral("date"),
                                       QStringLiteral("time"),      QStringLiteral("n"),
                                       QStringLiteral("localdate"), QStringLiteral("localtime"),
                                       QStringLiteral("zone")};
        if (!known.contains(name))
            return QStringLiteral("unknown placeholder '{%1}' in the name pattern").arg(name);
    }
    rest.remove(Placeholder());
    if (rest.contains(u'{') || rest.contains(u'}'))
        return QStringLiteral("unmatched brace in the name pattern");
    return std::nullopt;
}

namespace {

// Two decimal digits of 0..99 into `at`.
void TwoDigits(char16_t* at, int value) {
    at[0] = static_cast<char16_t>(u'0' + value / 10 % 10);
    at[1] = static_cast<char16_t>(u'0' + value % 10);
}

}  // namespace

QString DateText(const std::array<int, 3>& dateBytes) {
    // The date bytes are bytes, so the year has four digits and the month
    // and day at most three: those print as snprintf's %02d would.
    const int year = StoredYear(dateBytes[2]);
    if (dateBytes[1] > 99 || dateBytes[0] > 99)
        return QStringLiteral("%1-%2-%3")
            .arg(year)
            .arg(dateBytes[1], 2, 10, QChar(u'0'))
            .arg(dateBytes[0], 2, 10, QChar(u'0'));
    char16_t text[] = u"0000-00-00";
    TwoDigits(text, year / 100);
    TwoDigits(text + 2, year % 100);
    TwoDigits(text + 5, dateBytes[1]);
    TwoDigits(text + 8, dateBytes[0]);
    return QString(reinterpret_cast<const QChar*>(text), 10);
}

QString TimeText(int hour, int minute, int second) {
    if (hour > 99 || minute > 99 || second > 99)
        return QStringLiteral("%1%2%3")
            .arg(hour, 2, 10, QChar(u'0'))
            .arg(minute, 2, 10, QChar(u'0'))
            .arg(second, 2, 10, QChar(u'0'));
    char16_t text[6];
    TwoDigits(text, hour);
    TwoDigits(text + 2, minute);
    TwoDigits(text + 4, second);
    return QString(reinterpret_cast<const QChar*>(text), 6);
}

QString ExpandNamePattern(const QString& pattern, const TocEntry& entry, int64_t number,
                          const std::optional<QTimeZone>& zone) {
    QString name;
    std::optional<std::optional<EntryLocalTime>> local;
    const auto localTime = [&]() -> const std::optional<EntryLocalTime>& {
        if (!local) local = LocalTimeOf(entry, zone);
        return *local;
    };
    // Placeholders are "{key}" with no brace inside, as CheckNamePattern
    // takes them; the pattern is read by hand, once per picture.
    const QStringView text(pattern);
    qsizetype done = 0;
    for (qsizetype open = text.indexOf(u'{'); open >= 0; open = text.indexOf(u'{', done)) {
        const qsizetype close = text.indexOf(u'}', open + 1);
        if (close < 0) break;
        const qsizetype inner = text.indexOf(u'{', open + 1);
        if (inner >= 0 && inner < close) {
            name += text.mid(done, inner - done);
            done = inner;
            continue;
        }
        name += text.mid(done, open - done);
        const QStringView key = text.mid(open + 1, close - open - 1);
        if (key == u"file")
            name += FromAnsi(SafeFileNamePart(entry.FileName));
        else if (key == u"date")
            name += DateText(entry.DateBytes);
        else if (key == u"time")
            name += TimeText(entry.Hour, entry.Minute, entry.Second);
        else if (key == u"localdate")
            name += localTime() ? localTime()->local.toString(u"yyyy-MM-dd")
                                : DateText(entry.DateBytes);
        else if (key == u"localtime")
            name += localTime() ? localTime()->local.toString(u"HHmmss")
                                : TimeText(entry.Hour, entry.Minute, entry.Second);
        else if (key == u"zone")
            name += localTime() ? QString(localTime()->zone).replace(u'/', u'-')
                                : QStringLiteral("UTC");
        else
            name += QString::number(number);
        done = close + 1;
    }
    name += text.mid(done);
    // A card name of "." or ".." must not name a folder.
    if (name.isEmpty() || name == QStringLiteral(".") || name == QStringLiteral(".."))
        name.prepend(u'_');
    return name;
}

namespace {

// Upper case made lower and lower upper.
QString SwappedCase(const QString& name) {
    QString swapped = name;
    for (QChar& c : swapped) c = c.isUpper() ? c.toLower() : c.toUpper();
    return swapped;
}

bool Exists(const QString& path) {
    struct stat info {};
    return ::lstat(QFile::encodeName(path).constData(), &info) == 0;
}

}  // namespace

bool FolderFoldsCase(const QString& dir, bool mayWrite) {
    const QString folder = dir.isEmpty() ? QStringLiteral(".") : dir;
    const QStringList names = QDir(folder).entryList(QDir::AllEntries | QDir::Hidden |
                                                     QDir::System | QDir::NoDotAndDotDot);
    const QSet<QString> listed(names.begin(), names.end());
    for (const QString& name : names) {
        const QString swapped = SwappedCase(name);
        if (swapped == name) continue;
        // Listed apart, the two spellings are two names.
        if (listed.contains(swapped)) return false;
        return Exists(folder + u'/' + swapped);
    }
    if (!mayWrite) return false;
    const QString probe =
        folder + QStringLiteral("/.gpscard-case-probe-%1").arg(static_cast<qint64>(::getpid()));
    const QByteArray native = QFile::encodeName(probe);
    const int fd = ::open(native.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0) return false;
    ::close(fd);
    const bool folds = Exists(SwappedCase(probe.mid(folder.size())).prepend(folder));
    ::unlink(native.constData());
    return folds;
}

void ClaimNamesBefore(OpenedCard& card, int32_t first, const QString& pattern,
                      const std::optional<QTimeZone>& zone, RunPictureNames& names) {
    if (first <= 1) return;
    card.reader->ReadEntries(1, first - 1, [&](int32_t n, const TocEntry& entry, bool) {
        if (IsPictureEntry(entry)) names.Claim(ExpandNamePattern(pattern, entry, n, zone));
    });
}

QString NamePatternOption(const CommandContext& context) {
    const ParsedLine& line = context.line;
    QString pattern = line.Has(opt::kName) ? line.Value(opt::kName) : kDefaultNamePattern;
    if (const std::optional<QString> problem = CheckNamePattern(pattern))
        context.messages.FailPlain(*problem, kExitUsage);
    return pattern;
}

}  // namespace gpscard::cli
