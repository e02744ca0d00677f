#include "geo/geo_text.h"

#include <QUrl>

#include "geo/gps_tags.h"
#include "platform/core/ansi.h"

namespace gpscard {

std::optional<QDateTime> EntryUtcDateTime(const TocEntry& entry) {
    const auto date = EntryDate(entry);
    const auto time = EntryUtcTime(entry);
    if (!date || !time) return std::nullopt;
    return QDateTime(*date, *time, QTimeZone::utc());
}

QByteArray UtcTimeText(const QDateTime& utc) {
    return utc.toUTC().toString(u"yyyy-MM-ddTHH:mm:ssZ").toLatin1();
}

namespace {

QString XmlSafe(QString text) {
    for (QChar& c : text) {
        const char16_t u = c.unicode();
        if ((u < 0x20 && u != '\t' && u != '\n' && u != '\r') || u == 0xFFFE || u == 0xFFFF)
            c = u'_';
    }
    return text;
}

}  // namespace

QString EntryFileName(const TocEntry& entry) { return XmlSafe(FromAnsi(entry.FileName)); }

QString VolumeName(const QByteArray& volumeLabel) { return XmlSafe(VolumeLabelText(volumeLabel)); }

QByteArray XmlEscaped(const QString& text) {
    QByteArray out;
    for (const char c : XmlSafe(text).toUtf8()) {
        switch (c) {
            case '&':
                out += "&amp;";
                break;
            case '<':
                out += "&lt;";
                break;
            case '>':
                out += "&gt;";
                break;
            case '"':
                out += "&quot;";
                break;
            default:
                out += c;
        }
    }
    return out;
}

QByteArray PathReference(const QString& path) { return QUrl::toPercentEncoding(path, "/"); }

}  // namespace gpscard
