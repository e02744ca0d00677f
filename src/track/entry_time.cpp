/*
 * Turns an entry's stored date and clock fields into checked time values and writes such times as
 * text. Date and clock are checked apart; EntryUtc joins them and EntryUtcSeconds counts from
 * kTrackEpoch, an impossible field giving nullopt all the way up.
 */
#include "track/entry_time.h"

#include "platform/core/number_text.h"

namespace gpscard {

using namespace std::chrono;

std::optional<year_month_day> EntryUtcDate(const TocEntry& entry) {
    const auto [d, m, yy] = entry.DateBytes;
    if (yy < 0 || yy > 99 || m < 1 || m > 12 || d < 1 || d > 31) return std::nullopt;
    const year_month_day date{year{StoredYear(yy)}, month{unsigned(m)}, day{unsigned(d)}};
    // The ranges above let through days their month lacks: 29.2.23 is refused here, 29.2.24
    // passes.
    if (!date.ok()) return std::nullopt;
    return date;
}

std::optional<seconds> EntryUtcClock(const TocEntry& entry) {
    if (entry.Hour < 0 || entry.Hour > 23 || entry.Minute < 0 || entry.Minute > 59 ||
        entry.Second < 0 || entry.Second > 59)
        return std::nullopt;
    return hours{entry.Hour} + minutes{entry.Minute} + seconds{entry.Second};
}

std::optional<sys_seconds> EntryUtc(const TocEntry& entry) {
    const std::optional<year_month_day> date = EntryUtcDate(entry);
    const std::optional<seconds> clock = EntryUtcClock(entry);
    if (!date || !clock) return std::nullopt;
    return sys_days{*date} + *clock;
}

std::optional<uint32_t> EntryUtcSeconds(const TocEntry& entry) {
    const std::optional<sys_seconds> time = EntryUtc(entry);
    if (!time) return std::nullopt;
    // The count needs the unsigned type: late 2079 is about 3.16 billion seconds, past the signed
    // 32-bit range.
    return static_cast<uint32_t>((*time - kTrackEpoch).count());
}

char* WriteUtcTime(char* out, sys_seconds time) {
    // Rounds down, not toward zero, so the clock part stays non-negative before 1970 too: one
    // second before it gives 1969-12-31 and 23:59:59.
    const sys_days days = floor<std::chrono::days>(time);
    const year_month_day date{days};
    const hh_mm_ss clock{time - days};
    char* end = WriteDate(out, int(date.year()), int(unsigned(date.month())),
                          int(unsigned(date.day())), '-');
    *end++ = 'T';
    end = WriteClock(end, int(clock.hours().count()), int(clock.minutes().count()),
                     int(clock.seconds().count()));
    *end++ = 'Z';
    return end;
}

}  // namespace gpscard
