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

QString DateText(const std::array<int, 3>& dateBytes) {
    const int year = StoredYear(dateBytes[2]);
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

QString ExpandNamePattern(const QString& pattern, const TocEntry& entry, int64_t number,
                          const std::optional<QTimeZone>& zone) {
    QString name;
    qsizetype done = 0;
    std::optional<std::optional<EntryLocalTime>> local;
    const auto localTime = [&]() -> const std::optional<EntryLocalTime>& {
        if (!local) local = LocalTimeOf(entry, zone);
        return *local;
    };
    for (const QRegularExpressionMatch& match : Placeholder().globalMatch(pattern)) {
        name += pattern.mid(done, match.capturedStart() - done);
        const QString key = match.captured(1);
        if (key == QStringLiteral("file"))
            name += FromAnsi(SafeFileNamePart(entry.FileName));
        else if (key == QStringLiteral("date"))
            name += DateText(entry.DateBytes);
        else if (key == QStringLiteral("time"))
            name += TimeText(entry.Hour, entry.Minute, entry.Second);
        else if (key == QStringLiteral("localdate"))
            name += localTime() ? localTime()->local.toString(u"yyyy-MM-dd")
                                : DateText(entry.DateBytes);
        else if (key == QStringLiteral("localtime"))
            name += localTime() ? localTime()->local.toString(u"HHmmss")
                                : TimeText(entry.Hour, entry.Minute, entry.Second);
        else if (key == QStringLiteral("zone"))
            name += localTime() ? QString(localTime()->zone).replace(u'/', u'-')
                                : QStringLiteral("UTC");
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
