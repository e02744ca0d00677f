#include "geo/zone_text.h"

#include <QFile>
#include <QHash>
#include <QRegularExpression>
#include <QSet>

namespace gpscard {
namespace {

// The names the zone list at `path` gives, read once per list.
const QSet<QByteArray>& ZoneNames(const QString& path) {
    static QHash<QString, QSet<QByteArray>> lists;
    if (const auto it = lists.constFind(path); it != lists.constEnd()) return *it;
    QSet<QByteArray> names;
    QFile file(path);
    if (file.open(QIODevice::ReadOnly)) {
        while (!file.atEnd()) {
            const QList<QByteArray> words = file.readLine().simplified().split(' ');
            if (words.size() >= 2 && words[0] == "Z") names.insert(words[1]);
            if (words.size() >= 3 && words[0] == "L") names.insert(words[2]);
        }
    }
    return *lists.insert(path, names);
}

}  // namespace

std::optional<QTimeZone> ParseZone(const QString& text, const QString& zoneList) {
    if (text.compare(u"UTC", Qt::CaseInsensitive) == 0) return QTimeZone::utc();
    static const QRegularExpression offset(QStringLiteral("^([+-])(\\d\\d):(\\d\\d)$"));
    if (const auto m = offset.match(text); m.hasMatch()) {
        const int hours = m.captured(2).toInt(), minutes = m.captured(3).toInt();
        const bool west = m.captured(1) == u"-";
        // The offsets clocks on Earth keep: -12:00 to +14:00.
        const int total = hours * 60 + minutes;
        if (minutes > 59 || total > (west ? 12 * 60 : 14 * 60)) return std::nullopt;
        return QTimeZone(west ? -total * 60 : total * 60);
    }
    // Only the names of the zone list: the time library would take anything
    // it can read as a POSIX rule as well.
    const QByteArray id = text.toUtf8();
    if (!ZoneNames(zoneList).contains(id)) return std::nullopt;
    QTimeZone zone(id);
    if (!zone.isValid()) return std::nullopt;
    return zone;
}

}  // namespace gpscard
