#include "map/map_destination.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "geo/geo_text.h"
#include "geo/local_time.h"

namespace gpscard {

namespace {

// What a map folder holds at its top, and nothing else.
const QStringList kMapNames{QStringLiteral("index.html"), QStringLiteral("data.js"),
                            QStringLiteral("track.gpx"),  QStringLiteral("pictures"),
                            QStringLiteral("thumbs"),     QStringLiteral("page"),
                            QStringLiteral("leaflet")};

// data.js as this program writes it begins so; a map whose run stopped
// before its page was written holds it all the same.
bool WrittenByUs(const QString& dir) {
    QFile data(QDir(dir).filePath(QStringLiteral("data.js")));
    return data.open(QIODevice::ReadOnly) && data.read(18) == "var GPSCARD_MAP = ";
}

// The first date the card's entries give: where a picture was taken, else
// in UTC; empty when none has a date.
QString FirstDate(const MapCard& card) {
    QString date;
    card.entries([&](int32_t, const TocEntry& entry) {
        if (!date.isEmpty()) return;
        if (const std::optional<EntryLocalTime> local = LocalTimeOf(entry, std::nullopt))
            date = local->local.date().toString(Qt::ISODate);
        else if (const std::optional<QDateTime> utc = EntryUtcDateTime(entry))
            date = utc->date().toString(Qt::ISODate);
    });
    return date;
}

}  // namespace

MapFolderState InspectMapFolder(const QString& dir) {
    const QFileInfo info(dir);
    if (!info.exists() && !info.isSymLink()) return {MapFolderState::Kind::Missing, {}};
    if (!info.isDir()) return {MapFolderState::Kind::NotAFolder, {}};
    QStringList names = QDir(dir).entryList(
        QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
    if (names.isEmpty()) return {MapFolderState::Kind::Empty, {}};
    QStringList foreign;
    for (const QString& name : names)
        if (!kMapNames.contains(name)) foreign << name;
    if (foreign.isEmpty() && WrittenByUs(dir)) return {MapFolderState::Kind::EarlierMap, {}};
    return {MapFolderState::Kind::Other, foreign.isEmpty() ? names : foreign};
}

QString MapFolderName(const MapCard& card) {
    QString label = VolumeName(card.volumeLabel).trimmed();
    for (QChar& c : label)
        if (c == u'/' || c == u'\\' || c.unicode() < 32 || c.unicode() == 127) c = u'_';
    // A name of dots alone would be this folder or its parent; a leading
    // dot would hide it.
    while (label.startsWith(u'.')) label.remove(0, 1);
    if (label.isEmpty()) label = QStringLiteral("gpscard");
    const QString date = FirstDate(card);
    return date.isEmpty() ? label : label + u' ' + date;
}

QString FreeFolderPath(const QString& parent, const QString& name) {
    const QDir where(parent);
    QString path = where.filePath(name);
    for (int n = 2; QFileInfo(path).exists() || QFileInfo(path).isSymLink(); ++n)
        path = where.filePath(name + u'_' + QString::number(n));
    return path;
}

}  // namespace gpscard
