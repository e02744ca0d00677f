#include "geo/zone_text.h"

#include <QRegularExpression>

namespace gpscard {

std::optional<QTimeZone> ParseZone(const QString& text) {
    if (text.compare(u"UTC", Qt::CaseInsensitive) == 0 || text == u"Z") return QTimeZone::utc();
    static const QRegularExpression offset(QStringLiteral("^([+-])(\\d\\d):(\\d\\d)$"));
    if (const auto m = offset.match(text); m.hasMatch()) {
        const int hours = m.captured(2).toInt(), minutes = m.captured(3).toInt();
        const bool west = m.captured(1) == u"-";
        // The offsets clocks on Earth keep: -12:00 to +14:00.
        const int total = hours * 60 + minutes;
        if (minutes > 59 || total > (west ? 12 * 60 : 14 * 60)) return std::nullopt;
        return QTimeZone(west ? -total * 60 : total * 60);
    }
    // Every name of the system's zone database, links such as Etc/UTC,
    // US/Eastern or Asia/Calcutta too, which the list of available ids
    // leaves out; never a path out of it.
    const QByteArray id = text.toUtf8();
    if (id.isEmpty() || id.startsWith('/') || id.contains("..")) return std::nullopt;
    QTimeZone zone(id);
    if (!zone.isValid()) return std::nullopt;
    return zone;
}

}  // namespace gpscard
