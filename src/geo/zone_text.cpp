/*
 * Reads a zone by trying UTC first, then a signed offset, then a zone name known to the system.
 */
#include "geo/zone_text.h"

#include <QRegularExpression>

namespace gpscard {

std::optional<QTimeZone> ParseZone(const QString& text) {
    if (text.compare(u"UTC", Qt::CaseInsensitive) == 0 || text == u"Z") return QTimeZone::utc();
    static const QRegularExpression offset(QStringLiteral("^([+-])(\\d\\d):(\\d\\d)$"));
    if (const auto m = offset.match(text); m.hasMatch()) {
        const int hours = m.captured(2).toInt(), minutes = m.captured(3).toInt();
        // Text shaped like an offset but out of range ends here and is not looked up as a name.
        if (hours > 14 || minutes > 59) return std::nullopt;
        const int seconds = (hours * 60 + minutes) * 60;
        // "-05:30" gives (5 * 60 + 30) * 60 = 19800, passed on as -19800 seconds.
        return QTimeZone(m.captured(1) == u"-" ? -seconds : seconds);
    }
    const QByteArray id = text.toUtf8();
    if (!QTimeZone::isTimeZoneIdAvailable(id)) return std::nullopt;
    return QTimeZone(id);
}

}  // namespace gpscard
