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

// The date of the card's first entry with a position, where it was taken;
// without any, the first date in UTC; empty when no entry has a date.
QString FirstDate(const MapCard& card) {
    QString local, utc;
    card.entries([&](int32_t, const TocEntry& entry) {
        if (!local.isEmpty()) return;
        if (const std::optional<EntryLocalTime> there = LocalTimeOf(entry, std::nullopt))
            local = there->local.date().toString(Qt::ISODate);
        else if (const std::optional<QDateTime> time = EntryUtcDateTime(entry);
                 time && utc.isEmpty())
            utc = time->date().toString(Qt::ISODate);
    });
    return local.isEmpty() ? utc : local;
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
    // What FAT and exFAT refuse in a name (a card reader's own folders are
    // often such), besides the path's separators and control characters.
    static const QString refused = QStringLiteral("/\\<>:\"|?*");
    for (QChar& c : label)
        if (refused.contains(c) || c.unicode() < 32 || c.unicode() == 127) c = u'_';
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
