#include "geo/geo_text.h"

#include <QUrl>
#include <algorithm>
#include <charconv>

#include "geo/gps_tags.h"
#include "platform/core/ansi.h"

namespace gpscard {

char* StoredRealChars(double value, char* first, char* last) {
    const auto [end, error] = std::to_chars(first, last, float(value), std::chars_format::fixed);
    if (error == std::errc()) return end;
    const QByteArray text = QByteArray::number(value, 'f', 7).left(last - first);
    return std::copy(text.begin(), text.end(), first);
}

QByteArray StoredRealText(double value) {
    char buffer[64];
    return QByteArray(buffer, int(StoredRealChars(value, buffer, buffer + sizeof buffer) - buffer));
}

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

QString VolumeName(const QByteArray& volumeLabel) {
    QByteArray label = volumeLabel;
    label.replace('\0', QByteArray());
    return XmlSafe(FromAnsi(label).trimmed());
}

QByteArray JsonString(const QString& text) {
    const QByteArray utf8 = text.toUtf8();
    QByteArray out;
    out.reserve(utf8.size() + 2);
    out += '"';
    static const char hex[] = "0123456789abcdef";
    for (const char c : utf8) {
        const auto byte = static_cast<unsigned char>(c);
        if (c == '"' || c == '\\') {
            out += '\\';
            out += c;
        } else if (byte < 0x20) {
            out += "\\u00";
            out += hex[byte >> 4];
            out += hex[byte & 15];
        } else {
            out += c;
        }
    }
    out += '"';
    return out;
}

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
