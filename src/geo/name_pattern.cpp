#include "geo/name_pattern.h"

#include <QRegularExpression>
#include <cstdio>

#include "geo/local_time.h"
#include "pictures/picture_names.h"
#include "platform/core/ansi.h"

namespace gpscard {
namespace {

const QRegularExpression& Placeholder() {
    static const QRegularExpression placeholder(QStringLiteral("\\{([^{}]*)\\}"));
    return placeholder;
}

}  // namespace

std::optional<QString> CheckNamePattern(const QString& pattern) {
    if (pattern.startsWith(u'/'))
        return QStringLiteral(
            "the name pattern must not start with '/': use -C DIR for the folder");
    for (const QStringView part : QStringView(pattern).split(u'/')) {
        if (part.isEmpty()) return QStringLiteral("the name pattern holds an empty folder name");
        if (part == u"." || part == u"..")
            return QStringLiteral("the name pattern may hold no '%1' folder").arg(part);
    }
    QString rest = pattern;
    for (const QRegularExpressionMatch& match : Placeholder().globalMatch(pattern)) {
        const QString name = match.captured(1);
        static const QStringList known{
            QStringLiteral("file"),    QStringLiteral("date"),      QStringLiteral("time"),
            QStringLiteral("n"),       QStringLiteral("localdate"), QStringLiteral("localtime"),
            QStringLiteral("zone"),    QStringLiteral("city"),      QStringLiteral("region"),
            QStringLiteral("country"), QStringLiteral("cc")};
        if (!known.contains(name))
            return QStringLiteral("unknown placeholder '{%1}' in the name pattern").arg(name);
    }
    rest.remove(Placeholder());
    if (rest.contains(u'{') || rest.contains(u'}'))
        return QStringLiteral("unmatched brace in the name pattern");
    return std::nullopt;
}

namespace {

// A name may stand in folders of the pattern's own; a part that a card's
// name leaves empty, "." or ".." must not name the folder it stands in or
// the one above.
QString SafeFolderParts(QString name) {
    const auto unsafe = [](QStringView part) {
        return part.isEmpty() || part == u"." || part == u"..";
    };
    if (!name.contains(u'/')) {
        if (unsafe(name)) name.prepend(u'_');
        return name;
    }
    QStringList parts = name.split(u'/');
    for (QString& part : parts)
        if (unsafe(part)) part.prepend(u'_');
    return parts.join(u'/');
}

// Two decimal digits of 0..99 into `at`.
void TwoDigits(char16_t* at, int value) {
    at[0] = static_cast<char16_t>(u'0' + value / 10 % 10);
    at[1] = static_cast<char16_t>(u'0' + value % 10);
}

// The date's ten characters, false when a month or day byte needs three
// digits.
bool DateDigits(const std::array<int, 3>& dateBytes, char16_t (&text)[10]) {
    if (dateBytes[1] > 99 || dateBytes[0] > 99) return false;
    const int year = StoredYear(dateBytes[2]);
    TwoDigits(text, year / 100);
    TwoDigits(text + 2, year % 100);
    text[4] = text[7] = u'-';
    TwoDigits(text + 5, dateBytes[1]);
    TwoDigits(text + 8, dateBytes[0]);
    return true;
}

bool TimeDigits(int hour, int minute, int second, char16_t (&text)[6]) {
    if (hour > 99 || minute > 99 || second > 99) return false;
    TwoDigits(text, hour);
    TwoDigits(text + 2, minute);
    TwoDigits(text + 4, second);
    return true;
}

// A picture's name is made for every picture of a card: its date and time
// go straight into it.
void AppendDateText(QString& name, const std::array<int, 3>& dateBytes) {
    char16_t text[10];
    if (DateDigits(dateBytes, text))
        name.append(QStringView(text, 10));
    else
        name += DateText(dateBytes);
}

void AppendTimeText(QString& name, int hour, int minute, int second) {
    char16_t text[6];
    if (TimeDigits(hour, minute, second, text))
        name.append(QStringView(text, 6));
    else
        name += TimeText(hour, minute, second);
}

// A place's name in a file name: never a folder, never a control character.
void AppendPlacePart(QString& name, const QString& part) {
    if (part.isEmpty()) {
        name += QStringLiteral("unknown");
        return;
    }
    for (const QChar c : part)
        name += (c == u'/' || c == u'\\' || c.category() == QChar::Other_Control) ? QChar(u'_') : c;
}

}  // namespace

QString DateText(const std::array<int, 3>& dateBytes) {
    // The date bytes are bytes, so the year has four digits and the month
    // and day at most three: those print as snprintf's %02d would.
    char16_t text[10];
    if (DateDigits(dateBytes, text)) return QString(reinterpret_cast<const QChar*>(text), 10);
    return QStringLiteral("%1-%2-%3")
        .arg(StoredYear(dateBytes[2]))
        .arg(dateBytes[1], 2, 10, QChar(u'0'))
        .arg(dateBytes[0], 2, 10, QChar(u'0'));
}

QString TimeText(int hour, int minute, int second) {
    char16_t text[6];
    if (TimeDigits(hour, minute, second, text))
        return QString(reinterpret_cast<const QChar*>(text), 6);
    return QStringLiteral("%1%2%3")
        .arg(hour, 2, 10, QChar(u'0'))
        .arg(minute, 2, 10, QChar(u'0'))
        .arg(second, 2, 10, QChar(u'0'));
}

QString ExpandNamePattern(const QString& pattern, const TocEntry& entry, int64_t number,
                          const std::optional<QTimeZone>& zone, const PlaceSettings& places) {
    QString name;
    // Room for the usual placeholders' texts, so that the name grows once.
    name.reserve(pattern.size() + 48);
    std::optional<std::optional<EntryLocalTime>> local;
    const auto localTime = [&]() -> const std::optional<EntryLocalTime>& {
        if (!local) local = LocalTimeOf(entry, zone);
        return *local;
    };
    std::optional<PlaceNames> place;
    const auto placeNames = [&]() -> const PlaceNames& {
        if (!place) place = PlaceOfPicture(entry, places).names;
        return *place;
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
            AppendAnsi(name, SafeFileNamePart(entry.FileName));
        else if (key == u"date")
            AppendDateText(name, entry.DateBytes);
        else if (key == u"time")
            AppendTimeText(name, entry.Hour, entry.Minute, entry.Second);
        else if (key == u"localdate")
            name += localTime() ? localTime()->local.toString(u"yyyy-MM-dd")
                                : DateText(entry.DateBytes);
        else if (key == u"localtime")
            name += localTime() ? localTime()->local.toString(u"HHmmss")
                                : TimeText(entry.Hour, entry.Minute, entry.Second);
        else if (key == u"zone")
            name += localTime() ? QString(localTime()->zone).replace(u'/', u'-')
                                : QStringLiteral("UTC");
        else if (key == u"city")
            AppendPlacePart(name, placeNames().city);
        else if (key == u"region")
            AppendPlacePart(name, placeNames().region);
        else if (key == u"country")
            AppendPlacePart(name, placeNames().country);
        else if (key == u"cc")
            AppendPlacePart(name, placeNames().countryCode);
        else
            name += QString::number(number);
        done = close + 1;
    }
    name += text.mid(done);
    return SafeFolderParts(std::move(name));
}

}  // namespace gpscard
