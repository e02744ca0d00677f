#include <gtest/gtest.h>

#include <QDateTime>

#include "geo/zone_text.h"

namespace gpscard::testing {
namespace {

TEST(ZoneTextTest, ReadsNamesOffsetsAndUtc) {
    // The offset each zone has at midsummer noon, 2024, universal time.
    const struct {
        const char* text;
        std::optional<int> offsetSeconds;
    } cases[] = {
        {"UTC", 0},
        {"utc", 0},
        {"+01:00", 3600},
        {"-05:30", -19800},
        {"+14:00", 50400},
        {"Europe/Berlin", 7200},
        {"America/New_York", -14400},
        {"-12:00", -43200},
        {"Etc/UTC", 0},
        {"GMT", 0},
        {"US/Eastern", -14400},
        {"Asia/Calcutta", 19800},
        {"+14:01", std::nullopt},
        {"+14:59", std::nullopt},
        {"-12:01", std::nullopt},
        {"../../../etc/passwd", std::nullopt},
        {"/usr/share/zoneinfo/UTC", std::nullopt},
        {"+15:00", std::nullopt},
        {"+1:00", std::nullopt},
        {"+01:60", std::nullopt},
        {"Mars/Olympus", std::nullopt},
        {"", std::nullopt},
    };
    const QDateTime midsummer(QDate(2024, 6, 21), QTime(12, 0), QTimeZone::utc());
    for (const auto& c : cases) {
        const auto zone = ParseZone(QString::fromLatin1(c.text));
        ASSERT_EQ(zone.has_value(), c.offsetSeconds.has_value()) << c.text;
        if (zone) {
            EXPECT_EQ(zone->offsetFromUtc(midsummer), *c.offsetSeconds) << c.text;
        }
    }
}

}  // namespace
}  // namespace gpscard::testing
