#pragma once

#include <QString>
#include <QTimeZone>
#include <optional>

namespace gpscard {

// The zone list of the system's zone database: every zone and link it names
// (tzdata.zi, "Z NAME ..." and "L TARGET NAME" lines).
inline const char kSystemZoneList[] = "/usr/share/zoneinfo/tzdata.zi";

// A time zone as people write it: "UTC", an offset from "-12:00" to
// "+14:00", or a name in the zone list at `zoneList` such as
// "Europe/Berlin", or links such as "Etc/UTC" and "US/Eastern". Nothing for
// anything else: a POSIX rule such as "CET-1CEST,M3.5.0,M10.5.0/3" or
// "AAA-20", which the time library takes as a zone of its own, included.
std::optional<QTimeZone> ParseZone(const QString& text,
                                   const QString& zoneList = QString::fromLatin1(kSystemZoneList));

}  // namespace gpscard
