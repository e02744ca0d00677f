#include <gtest/gtest.h>

#include <QDateTime>
#include <QFile>
#include <QTemporaryDir>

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
        {"CET", 7200},        // a zone of the list without a slash
        {"EST5EDT", -14400},  // one whose name looks like a rule
        // POSIX rules and what the time library reads as one.
        {"bogus", std::nullopt},
        {"xyz", std::nullopt},
        {"AAA-20", std::nullopt},
        {"<+0530>-5:30", std::nullopt},
        {"CET-1CEST,M3.5.0,M10.5.0/3", std::nullopt},
        {"EST5", std::nullopt},
        {"Z", std::nullopt},
        // Files of the zone folder that are no zone's name.
        {"posixrules", std::nullopt},
        {"localtime", std::nullopt},
        {"right/UTC", std::nullopt},
        {"posix/Europe/Berlin", std::nullopt},
        {"zone.tab", std::nullopt},
        {"europe/berlin", std::nullopt},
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

// The zone list decides which names are taken: one it lacks is refused
// though the system knows it, and without a list only UTC and offsets are.
TEST(ZoneTextTest, OnlyTheNamesOfTheZoneListAreTaken) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString list = dir.filePath(QStringLiteral("tzdata.zi"));
    QFile file(list);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(
        "# version 2024a\nZ Europe/Berlin 0:53:28 - LMT 1893 Ap\nL Europe/Berlin Arctic/X\n"
        "R E 1981 ma - Mar lastSu 1u 1 S\n");
    file.close();
    const struct {
        const char* text;
        bool inList, withoutList;
    } cases[] = {
        {"Europe/Berlin", true, false},
        {"Europe/Paris", false, false},
        {"E", false, false},  // a rule's name
        {"UTC", true, true},
        {"+02:00", true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(ParseZone(QString::fromLatin1(c.text), list).has_value(), c.inList);
        EXPECT_EQ(ParseZone(QString::fromLatin1(c.text), dir.filePath(QStringLiteral("none")))
                      .has_value(),
                  c.withoutList);
    }
}

}  // namespace
}  // namespace gpscard::testing
