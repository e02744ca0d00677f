/*
 * Turns an entry's stored name and time, and a volume's label, into text for XML and URI
 * references. Names go through XmlSafe as they are decoded, and XmlEscaped applies it again, so
 * text from elsewhere is covered too. The functions keep no state.
 */
#include "geo/geo_text.h"

#include <QUrl>
#include <algorithm>

#include "geo/gps_tags.h"
#include "platform/core/ansi.h"
#include "track/entry_time.h"

namespace gpscard {

std::optional<QDateTime> EntryUtcDateTime(const TocEntry& entry) {
    const std::optional<std::chrono::sys_seconds> time = EntryUtc(entry);
    if (!time) return std::nullopt;
    return QDateTime::fromSecsSinceEpoch(time->time_since_epoch().count(), QTimeZone::utc());
}

// Converts before formatting, so that the closing Z holds for a time in any zone: 01:30 at +02:00
// becomes 23:30 of the day before.
QByteArray UtcTimeText(const QDateTime& utc) {
    return utc.toUTC().toString(u"yyyy-MM-ddTHH:mm:ssZ").toLatin1();
}

namespace {

// Looks at one UTF-16 unit. Surrogates pass, so a character outside the basic plane keeps both its
// halves.
bool XmlUnsafe(char16_t u) {
    return (u < 0x20 && u != '\t' && u != '\n' && u != '\r') || u == 0xFFFE || u == 0xFFFF;
}

QString XmlSafe(QString text) {
    // Most names have nothing to replace: the text stays shared then.
    const auto unsafe = [](QChar c) { return XmlUnsafe(c.unicode()); };
    if (std::none_of(text.cbegin(), text.cend(), unsafe)) return text;
    for (QChar& c : text)
        if (unsafe(c)) c = u'_';
    return text;
}

}  // namespace

QString EntryFileName(const TocEntry& entry) { return XmlSafe(FromAnsi(entry.FileName)); }

QString VolumeName(const QByteArray& volumeLabel) { return XmlSafe(VolumeLabelText(volumeLabel)); }

// Comparing bytes works because UTF-8 uses none below 0x80 inside a longer character. Apostrophes
// stay as they are, so attributes must stand in double quotes.
QByteArray XmlEscaped(const QString& text) {
    const QByteArray utf8 = XmlSafe(text).toUtf8();
    const auto special = [](char c) { return c == '&' || c == '<' || c == '>' || c == '"'; };
    if (std::none_of(utf8.cbegin(), utf8.cend(), special)) return utf8;
    QByteArray out;
    out.reserve(utf8.size() + 16);
    for (const char c : utf8) {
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

// Slashes stay as separators: "a b/c.jpg" becomes "a%20b/c.jpg".
QByteArray PathReference(const QString& path) { return QUrl::toPercentEncoding(path, "/"); }

}  // namespace gpscard
