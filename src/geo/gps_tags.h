#pragma once

#include <QDate>
#include <QString>
#include <QTime>
#include <QTimeZone>
#include <array>
#include <cstdint>
#include <optional>
#include <vector>

#include <QByteArray>

#include "card/card_layout.h"
#include "track/held_track.h"  // HasUsablePosition

namespace gpscard {

struct URational {
    uint32_t numerator = 0;
    uint32_t denominator = 1;
    bool operator==(const URational&) const = default;
};

// One coordinate as the GPS tags hold it: degrees, minutes and seconds as
// rationals, all three taken from T = |value| in units of 1/10000 second.
struct Coordinate {
    char ref = 'N';
    std::array<URational, 3> dms{};
    int64_t units = 0;  // T
};

// Everything the tags say about one entry, computed once for every output.
struct GpsTags {
    Coordinate latitude;             // ref N or S
    Coordinate longitude;            // ref E or W
    std::optional<int> altitudeRef;  // 0 above, 1 below sea level
    URational altitude;
    std::optional<QDate> date;     // from the date bytes
    std::optional<QTime> utcTime;  // as stored
};

constexpr int64_t kUnitsPerDegree = 36000000;  // 1/10000 s
constexpr int64_t kUnitsPerMinute = 600000;

// Whether an entry counts as one with a position (info, list's status): a
// usable position on an entry other than INIT. The track documents take
// INIT's position as a point of the track too.
bool EntryHasPosition(const TocEntry& entry);

Coordinate EncodeCoordinate(double value, char positiveRef, char negativeRef);

// EntryUtcDate and EntryUtcClock as Qt's date and time.
std::optional<QDate> EntryDate(const TocEntry& entry);
std::optional<QTime> EntryUtcTime(const TocEntry& entry);

// Empty when the entry has no usable position.
std::optional<GpsTags> ComputeGpsTags(const TocEntry& entry);

// The local time of the stored universal date and time in `zone`, and the
// zone's offset then as "+01:00".
struct LocalTime {
    QDateTime dateTime;  // with the zone's offset
    QString offset;
};
std::optional<LocalTime> ToLocalTime(const QDate& date, const QTime& utcTime,
                                     const QTimeZone& zone);

QString OffsetText(int offsetSeconds);

}  // namespace gpscard
