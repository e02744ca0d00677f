// The entries' stored dates and times, read with the standard library's
// calendar, against Qt's calendar.
#include "track/entry_time.h"

#include <gtest/gtest.h>

#include <QDateTime>
#include <QTimeZone>

#include "geo/geo_tools.h"

namespace gpscard::testing {
namespace {

// The time Qt's calendar makes of the stored values; none where it has no
// such day or time.
std::optional<QDateTime> QtTime(const std::array<int, 3>& date, int hour, int minute, int second) {
    // Refused before the year is expanded: 100 is no two-digit year.
    if (date[2] > 99) return std::nullopt;
    const QDate day(StoredYear(date[2]), date[1], date[0]);
    if (!day.isValid() || !QTime::isValid(hour, minute, second)) return std::nullopt;
    return QDateTime(day, QTime(hour, minute, second), QTimeZone::utc());
}

TEST(EntryTimeTest, TheCalendarsDaysAndTimes) {
    // The first nine rows are real times, the other eleven each break one limit, such as 29
    // February 2023, month 13 or second 60. 31.12.79 can only match as 2079, since 1979 lies
    // before the 1980 epoch and an unsigned count can't go below zero.
    struct Case {
        std::array<int, 3> date;  // day, month, two-digit year
        int hour, minute, second;
    } cases[] = {
        {{1, 1, 80}, 0, 0, 0},      {{31, 12, 99}, 23, 59, 59}, {{1, 1, 0}, 0, 0, 1},
        {{29, 2, 0}, 12, 0, 0},     {{1, 3, 0}, 0, 0, 0},       {{29, 2, 24}, 7, 41, 1},
        {{31, 12, 79}, 23, 59, 59}, {{28, 2, 23}, 23, 0, 0},    {{21, 6, 26}, 9, 5, 0},
        {{29, 2, 23}, 0, 0, 0},     {{31, 4, 24}, 0, 0, 0},     {{0, 1, 24}, 0, 0, 0},
        {{1, 13, 24}, 0, 0, 0},     {{1, 1, 100}, 0, 0, 0},     {{1, 1, 24}, 24, 0, 0},
        {{1, 1, 24}, 0, 60, 0},     {{1, 1, 24}, 0, 0, 60},     {{1, 1, 24}, -1, 0, 0},
        {{32, 1, 24}, 0, 0, 0},     {{1, 0, 24}, 0, 0, 0},
    };
    const QDateTime epoch(QDate(1980, 1, 1), QTime(0, 0), QTimeZone::utc());
    for (const Case& c : cases) {
        const TocEntry e = Entry(1, 1, 1, c.date, c.hour, c.minute, c.second);
        // Built from the values the entry holds, not from the row, so both calendars judge the
        // same input even where storing changes a value, as it may for hour -1.
        const std::optional<QDateTime> expected =
            QtTime({e.DateBytes[0], e.DateBytes[1], e.DateBytes[2]}, e.Hour, e.Minute, e.Second);
        const std::string name = QStringLiteral("%1.%2.%3 %4:%5:%6")
                                     .arg(c.date[0])
                                     .arg(c.date[1])
                                     .arg(c.date[2])
                                     .arg(c.hour)
                                     .arg(c.minute)
                                     .arg(c.second)
                                     .toStdString();
        const std::optional<uint32_t> seconds = EntryUtcSeconds(e);
        // Stops the test on a mismatch, so the dereferences below are reached only when both sides
        // have a value.
        ASSERT_EQ(seconds.has_value(), expected.has_value()) << name;
        EXPECT_EQ(EntryUtc(e).has_value(), expected.has_value()) << name;
        if (!expected) continue;
        // Seconds since 1 January 1980: the row {1, 1, 0} at 0:00:01 is 7305 days and one second
        // later, 631152001.
        EXPECT_EQ(int64_t{*seconds}, epoch.secsTo(*expected)) << name;
        // This count starts in 1970, so it is 315532800 larger than the one above.
        EXPECT_EQ(EntryUtc(e)->time_since_epoch().count(), expected->toSecsSinceEpoch()) << name;
        char text[kUtcTimeTextSize];
        // The string's extent comes from the call's result, so the buffer needs no closing zero.
        // 29.2.24 at 7:41:01 reads 2024-02-29T07:41:01Z.
        EXPECT_EQ(std::string(text, WriteUtcTime(text, TrackTime(*seconds))),
                  expected->toString(u"yyyy-MM-ddTHH:mm:ssZ").toStdString())
            << name;
    }
}

// A date stands without a time, and a time without a date, as the tags
// write them apart.
TEST(EntryTimeTest, DateAndTimeOfDayApart) {
    // Hour 24 spoils the time only; the leap day must still come through.
    const TocEntry noTime = Entry(1, 1, 1, {29, 2, 24}, 24, 0, 0);
    ASSERT_TRUE(EntryUtcDate(noTime));
    EXPECT_EQ(*EntryUtcDate(noTime), std::chrono::year{2024} / 2 / 29);
    EXPECT_FALSE(EntryUtcClock(noTime));
    const TocEntry noDate = Entry(1, 1, 1, {29, 2, 23}, 23, 59, 58);
    EXPECT_FALSE(EntryUtcDate(noDate));
    ASSERT_TRUE(EntryUtcClock(noDate));
    // Counted from midnight: 82800 + 3540 + 58 = 86398.
    EXPECT_EQ(EntryUtcClock(noDate)->count(), 23 * 3600 + 59 * 60 + 58);
}

}  // namespace
}  // namespace gpscard::testing
