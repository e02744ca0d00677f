#include "geo/local_time.h"

#include <QHash>
#include <limits>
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
    // A card's pictures come a few hundred in a row from one zone: the last
    // zone's name and rules are kept for the next picture.
    thread_local QByteArray lastName;
    thread_local PictureZone last;
    if (lastName.isNull() || name != lastName) {
        lastName = name.toByteArray();
        last.name = QString::fromLatin1(name);
        last.zone = SystemZone(name);
    }
    out.name = last.name;
    out.zone = last.zone;
    if (!out.zone.isValid())
        out.problem = Noted(GeoProblem{
            kUnknownZone, QStringLiteral("the system's zone database lacks %1; universal time only")
                              .arg(out.name)});
    return out;
}

}  // namespace gpscard

namespace gpscard {

namespace {

// A zone's offset from universal time over the span of moments between two
// of its transitions, in milliseconds since 1970 [from, to).
struct OffsetSpan {
    QTimeZone zone;
    qint64 from = 0, to = 0;
    int offset = 0;
    QString text;  // "+02:00"
};

// The zone's offset at `msecs`. The pictures of a card lie between two of a
// zone's transitions nearly always, so its rules are read once for the span
// instead of once for every picture.
const OffsetSpan* OffsetAt(const QTimeZone& zone, qint64 msecs) {
    thread_local OffsetSpan span;
    if (span.zone.isValid() && span.zone == zone && msecs >= span.from && msecs < span.to)
        return &span;
    const QDateTime at = QDateTime::fromMSecsSinceEpoch(msecs, Qt::UTC);
    if (!zone.isValid() || !at.isValid()) return nullptr;
    span.zone = zone;
    span.offset = zone.offsetFromUtc(at);
    span.text = OffsetText(span.offset);
    // Without the zone's transitions the span is the moment alone.
    span.from = msecs;
    span.to = msecs + 1;
    if (zone.hasTransitions()) {
        const QTimeZone::OffsetData before = zone.previousTransition(at.addMSecs(1));
        const QTimeZone::OffsetData after = zone.nextTransition(at);
        span.from = before.atUtc.isValid() ? before.atUtc.toMSecsSinceEpoch()
                                           : std::numeric_limits<qint64>::min();
        span.to = after.atUtc.isValid() ? after.atUtc.toMSecsSinceEpoch()
                                        : std::numeric_limits<qint64>::max();
        // A span that does not hold the moment is not to be trusted.
        if (span.from > msecs || span.to <= msecs) span.from = msecs, span.to = msecs + 1;
    }
    return &span;
}

}  // namespace

std::optional<EntryLocalTime> LocalTimeOf(const TocEntry& entry,
                                          const std::optional<QTimeZone>& forced) {
    // A zone given for all needs no place; the zone of the place needs a fix.
    if (!forced && !HasUsablePosition(entry)) return std::nullopt;
    const std::optional<QDate> date = EntryDate(entry);
    const std::optional<QTime> time = EntryUtcTime(entry);
    if (!date || !time) return std::nullopt;
    const PictureZone zone = ZoneOfPicture(entry, forced);
    constexpr qint64 kUnixEpochJulianDay = 2440588;
    const qint64 msecs = ((date->toJulianDay() - kUnixEpochJulianDay) * 86400 +
                          time->msecsSinceStartOfDay() / 1000) *
                         1000;
    const OffsetSpan* span = OffsetAt(zone.zone, msecs);
    if (!span) return std::nullopt;
    const QDateTime local = QDateTime::fromMSecsSinceEpoch(msecs, Qt::OffsetFromUTC, span->offset);
    if (!local.isValid()) return std::nullopt;
    return EntryLocalTime{local, zone.name, span->text};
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
                              const std::optional<QTimeZone>& forced,
                              const QByteArray& placeSegments) {
    PictureZone zone = ZoneOfPicture(entry, forced);
    GeotagResult result = GeotagJpeg(jpeg, entry, zone.zone, placeSegments);
    if (zone.problem && result.tagged && !result.hadDateTimeOriginal)
        result.problems.push_back(std::move(*zone.problem));
    return result;
}

}  // namespace gpscard
