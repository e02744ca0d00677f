#pragma once

#include <QByteArrayView>
#include <QDateTime>
#include <QString>
#include <QTimeZone>
#include <optional>
#include <vector>

#include "card/card_layout.h"
#include "geo/geotag.h"

namespace gpscard {

// The zone a picture's local time is told in.
struct PictureZone {
    QTimeZone zone;                     // not valid: the picture gets no local time
    QString name;                       // the zone's IANA name; empty where there is none
    std::optional<GeoProblem> problem;  // why a picture with a position has no zone
};

// `forced` for every picture when given (--tz); else the zone at the entry's
// position, with its offsets and rules from the system's zone database. An
// entry without a usable position has no zone and no problem of its own.
PictureZone ZoneOfPicture(const TocEntry& entry, const std::optional<QTimeZone>& forced);

// The problems ZoneOfPicture met since the program started or since they
// were last taken, each once (no zone boundaries; each zone the system
// lacks), in the order met: a command tells them once, not per picture.
std::vector<GeoProblem> TakeZoneNotices();
// Whether `problem` is one of them.
bool IsZoneNotice(const GeoProblem& problem);

// The system's zone of that name, looked up once per name; not valid when
// the system lacks it.
QTimeZone SystemZone(QByteArrayView name);

}  // namespace gpscard

namespace gpscard {

// The entry's recording time where it was taken: in its zone (or in
// `forced`), with the zone's offset then. Empty without a usable date or
// time, without a zone the system knows, and, unless `forced`, without a
// usable position.
struct EntryLocalTime {
    QDateTime local;  // with the zone's offset
    QString zone;     // the zone's name
    QString offset;   // "+05:45"
};
std::optional<EntryLocalTime> LocalTimeOf(const TocEntry& entry,
                                          const std::optional<QTimeZone>& forced);

// ISO 8601 with the offset: "2026-06-21T09:41:01+02:00".
QString IsoLocalText(const EntryLocalTime& local);
// Its first 19 characters, "2026-06-21T09:41:01", for a year of four
// digits; false for any other year.
bool IsoLocalDigits(const EntryLocalTime& local, char (&text)[19]);

// GeotagJpeg with the local time in the picture's own zone, or in `forced`.
// A picture that gets no local time for want of its zone says so among the
// result's problems.
GeotagResult GeotagJpegInZone(const QByteArray& jpeg, const TocEntry& entry,
                              const std::optional<QTimeZone>& forced,
                              const QByteArray& placeSegments = {});

}  // namespace gpscard
