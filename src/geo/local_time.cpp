#include "geo/local_time.h"

#include <QHash>
#include <mutex>
#include <utility>

#include "geo/gps_tags.h"
#include "geo/zone_map.h"
#include "platform/core/number_text.h"

namespace gpscard {

QTimeZone SystemZone(QByteArrayView name) {
    // Reading a zone's rules means reading its file; a card holds thousands
    // of pictures in a handful of zones.
    static std::mutex lock;
    static QHash<QByteArray, QTimeZone> known;
    const std::lock_guard<std::mutex> hold(lock);
    const QByteArray key = name.toByteArray();
    if (const auto it = known.constFind(key); it != known.constEnd()) return *it;
    QTimeZone zone(key);
    // Without its file the system answers with a zone of that name but no rules.
    if (zone.isValid() && zone.id() != key) zone = QTimeZone();
    return *known.insert(key, zone);
}

namespace {

const QString kNoZoneData = QStringLiteral("no_zone_data");
const QString kUnknownZone = QStringLiteral("unknown_zone");

struct ZoneNotices {
    std::mutex lock;
    std::vector<GeoProblem> met;
};
ZoneNotices& Notices() {
    static ZoneNotices notices;
    return notices;
}

const GeoProblem& Noted(const GeoProblem& problem) {
    ZoneNotices& notices = Notices();
    const std::lock_guard<std::mutex> hold(notices.lock);
    for (const GeoProblem& p : notices.met)
        if (p.code == problem.code && p.text == problem.text) return problem;
    notices.met.push_back(problem);
    return problem;
}

}  // namespace

std::vector<GeoProblem> TakeZoneNotices() {
    ZoneNotices& notices = Notices();
    const std::lock_guard<std::mutex> hold(notices.lock);
    return std::exchange(notices.met, {});
}

bool IsZoneNotice(const GeoProblem& problem) {
    return problem.code == kNoZoneData || problem.code == kUnknownZone;
}

PictureZone ZoneOfPicture(const TocEntry& entry, const std::optional<QTimeZone>& forced) {
    PictureZone out;
    if (forced) {
        out.zone = *forced;
        out.name = QString::fromUtf8(forced->id());
        return out;
    }
    if (!HasUsablePosition(entry)) return out;
    const ZoneMap& map = ZoneMap::Installed();
    if (!map.IsOpen()) {
        out.problem = Noted(GeoProblem{
            kNoZoneData,
            QStringLiteral("no zone boundaries (%1); universal time only").arg(map.Error())});
        return out;
    }
    const QByteArrayView name = map.ZoneAt(entry.North, entry.East);
    out.name = QString::fromLatin1(name);
    out.zone = SystemZone(name);
    if (!out.zone.isValid())
        out.problem = Noted(GeoProblem{
            kUnknownZone, QStringLiteral("the system's zone database lacks %1; universal time only")
                              .arg(out.name)});
    return out;
}

}  // namespace gpscard

namespace gpscard {

std::optional<EntryLocalTime> LocalTimeOf(const TocEntry& entry,
                                          const std::optional<QTimeZone>& forced) {
    // A zone given for all needs no place; the zone of the place needs a fix.
    if (!forced && !HasUsablePosition(entry)) return std::nullopt;
    const std::optional<QDate> date = EntryDate(entry);
    const std::optional<QTime> time = EntryUtcTime(entry);
    if (!date || !time) return std::nullopt;
    const PictureZone zone = ZoneOfPicture(entry, forced);
    const std::optional<LocalTime> local = ToLocalTime(*date, *time, zone.zone);
    if (!local) return std::nullopt;
    return EntryLocalTime{local->dateTime, zone.name, local->offset};
}

bool IsoLocalDigits(const EntryLocalTime& local, char (&text)[19]) {
    const QDate date = local.local.date();
    const QTime time = local.local.time();
    if (date.year() < 0 || date.year() > 9999) return false;
    // Written digit by digit: this text is made for every picture of a document.
    char* end = WriteDate(text, date.year(), date.month(), date.day(), '-');
    *end++ = 'T';
    WriteClock(end, time.hour(), time.minute(), time.second());
    return true;
}

QString IsoLocalText(const EntryLocalTime& local) {
    char text[19];
    if (!IsoLocalDigits(local, text))
        return local.local.toString(u"yyyy-MM-ddTHH:mm:ss") + local.offset;
    return QLatin1StringView(text, sizeof text) + local.offset;
}

GeotagResult GeotagJpegInZone(const QByteArray& jpeg, const TocEntry& entry,
                              const std::optional<QTimeZone>& forced) {
    PictureZone zone = ZoneOfPicture(entry, forced);
    GeotagResult result = GeotagJpeg(jpeg, entry, zone.zone);
    if (zone.problem && result.tagged && !result.hadDateTimeOriginal)
        result.problems.push_back(std::move(*zone.problem));
    return result;
}

}  // namespace gpscard
