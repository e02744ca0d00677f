#include "cli/picture_naming.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <QDir>
#include <QFile>
#include <QSet>
#include <cstdio>

#include "card/card_reader.h"
#include "cli/card_source.h"
#include "cli/command_table.h"
#include "cli/options.h"
#include "pictures/picture_names.h"
#include "platform/core/ansi.h"

namespace gpscard::cli {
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
                      const std::optional<QTimeZone>& zone, RunPictureNames& names,
                      const PlaceSettings& places) {
    if (first <= 1) return;
    card.reader->ReadEntries(1, first - 1, [&](int32_t n, const TocEntry& entry, bool) {
        if (IsPictureEntry(entry)) names.Claim(ExpandNamePattern(pattern, entry, n, zone, places));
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
