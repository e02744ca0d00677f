#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <optional>

#include "card/card_layout.h"

namespace gpscard {

// An entry's stored date and time, which the card keeps in universal time:
// day, month and a two-digit year (below 80: 20yy, else 19yy), hour, minute
// and second. The documents, the map, the tags and the local time all read
// it here.

// The stored date; none when no calendar has that day.
std::optional<std::chrono::year_month_day> EntryUtcDate(const TocEntry& entry);
// The stored time of day; none when no day has that time.
std::optional<std::chrono::seconds> EntryUtcClock(const TocEntry& entry);
// Both; none when either is impossible.
std::optional<std::chrono::sys_seconds> EntryUtc(const TocEntry& entry);

// Every stored time lies from 1980 to 2079, so seconds counted from 1980
// fit in 32 bits: a point of the track holds its time so.
inline constexpr std::chrono::sys_days kTrackEpoch{std::chrono::year{1980} / 1 / 1};
std::optional<uint32_t> EntryUtcSeconds(const TocEntry& entry);
inline std::chrono::sys_seconds TrackTime(uint32_t seconds) {
    return kTrackEpoch + std::chrono::seconds{seconds};
}

// "2024-03-05T23:30:07Z", written at `out` without a terminating zero; gives
// the end; for the years 0 to 9999.
inline constexpr size_t kUtcTimeTextSize = 20;
char* WriteUtcTime(char* out, std::chrono::sys_seconds time);

}  // namespace gpscard
