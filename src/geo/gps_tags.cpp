/*
 * Derives what the GPS tags of one entry say: each coordinate as a whole count of 1/10000 seconds
 * split into three rationals, the height in centimetres, and the universal date and time.
 * ComputeGpsTags gives nothing without a usable position, but a missing height, date or time
 * leaves only its own field empty. ToLocalTime moves such a date and time into a zone, with
 * OffsetText spelling the offset.
 */
#include "geo/gps_tags.h"

#include <cmath>

#include "platform/core/number_text.h"
#include "track/entry_time.h"

namespace gpscard {

bool EntryHasPosition(const TocEntry& entry) {
    return !IsInitFolder(entry.FolderName) && HasUsablePosition(entry);
}

Coordinate EncodeCoordinate(double value, char positiveRef, char negativeRef) {
    Coordinate c;
    // Rounding once before the split keeps seconds below 60: 47.99999999999 becomes 1728000000
    // units, exactly 48 degrees. 47.5125 becomes 1710450000 units: 47 degrees, 30 minutes and
    // 450000/10000 = 45 seconds.
    c.units = std::llround(std::fabs(value) * double(kUnitsPerDegree));
    // A value that rounds to zero has no side.
    c.ref = (value < 0 && c.units != 0) ? negativeRef : positiveRef;
    const auto degrees = uint32_t(c.units / kUnitsPerDegree);
    const auto minutes = uint32_t((c.units % kUnitsPerDegree) / kUnitsPerMinute);
    const auto tenThousandths = uint32_t(c.units % kUnitsPerMinute);
    c.dms = {URational{degrees, 1}, URational{minutes, 1}, URational{tenThousandths, 10000}};
    return c;
}

std::optional<QDate> EntryDate(const TocEntry& entry) {
    const std::optional<std::chrono::year_month_day> date = EntryUtcDate(entry);
    if (!date) return std::nullopt;
    return QDate(int(date->year()), int(unsigned(date->month())), int(unsigned(date->day())));
}

std::optional<QTime> EntryUtcTime(const TocEntry& entry) {
    const std::optional<std::chrono::seconds> clock = EntryUtcClock(entry);
    if (!clock) return std::nullopt;
    return QTime::fromMSecsSinceStartOfDay(int(clock->count() * 1000));
}

std::optional<GpsTags> ComputeGpsTags(const TocEntry& entry) {
    if (!HasUsablePosition(entry)) return std::nullopt;
    GpsTags tags;
    tags.latitude = EncodeCoordinate(entry.North, 'N', 'S');
    tags.longitude = EncodeCoordinate(entry.East, 'E', 'W');
    // A height that no rational of 32 bits holds is left out, not wrapped.
    const double alt = entry.Altitude;
    if (std::isfinite(alt) && std::fabs(alt) * 100.0 < 4294967295.0) {
        const auto centimetres = std::llround(std::fabs(alt) * 100.0);
        // The tag's rational has no sign, so the side goes here: -12.34 gives 1 and 1234/100,
        // while -0.004 rounds to 0 and counts as above.
        tags.altitudeRef = (alt < 0 && centimetres != 0) ? 1 : 0;
        tags.altitude = URational{uint32_t(centimetres), 100};
    }
    tags.date = EntryDate(entry);
    tags.utcTime = EntryUtcTime(entry);
    return tags;
}

QString OffsetText(int offsetSeconds) {
    // The sign is taken off first so that both parts are positive: -12600 gives 210 minutes,
    // "-03:30". Seconds beyond a whole minute are dropped.
    const int minutes = std::abs(offsetSeconds) / 60;
    char text[6] = {offsetSeconds < 0 ? '-' : '+'};
    WriteTwoDigits(text + 1, minutes / 60);
    text[3] = ':';
    WriteTwoDigits(text + 4, minutes % 60);
    return QLatin1StringView(text, sizeof text);
}

std::optional<LocalTime> ToLocalTime(const QDate& date, const QTime& utcTime,
                                     const QTimeZone& zone) {
    if (!zone.isValid()) return std::nullopt;
    const QDateTime utc(date, utcTime, QTimeZone::utc());
    const QDateTime local = utc.toTimeZone(zone);
    if (!local.isValid()) return std::nullopt;
    return LocalTime{local, OffsetText(local.offsetFromUtc())};
}

}  // namespace gpscard
