#include "geo/local_time.h"

#include <gtest/gtest.h>

#include <vector>

#include "geo/gps_tags.h"

namespace gpscard {
namespace {

TocEntry EntryAt(const QDateTime& utc) {
    TocEntry entry;
    entry.DateBytes = {utc.date().day(), utc.date().month(), utc.date().year() % 100};
    entry.Hour = utc.time().hour();
    entry.Minute = utc.time().minute();
    entry.Second = utc.time().second();
    return entry;
}

// The local time of every picture is the zone's own conversion of its
// moment, also on either side of a change of offset and when pictures jump
// between zones and back in time, as the offsets each zone keeps between its
// transitions would hide a wrong span.
TEST(LocalTimeTest, AgreesWithTheZonesOwnConversion) {
    const char* const zones[] = {"Europe/Berlin",  "Australia/Sydney",  "America/St_Johns",
                                 "Asia/Kathmandu", "Africa/Casablanca", "UTC"};
    std::vector<QDateTime> moments;
    const QDateTime start(QDate(1985, 1, 1), QTime(0, 0), Qt::UTC);
    for (int step = 0; step < 24 * 365 * 3; step += 7)
        moments.push_back(start.addSecs(3600LL * step));
    // Europe/Berlin's and Sydney's changes in 2026, to the second.
    for (const QDateTime& change : {QDateTime(QDate(2026, 3, 29), QTime(1, 0), Qt::UTC),
                                    QDateTime(QDate(2026, 10, 25), QTime(1, 0), Qt::UTC),
                                    QDateTime(QDate(2026, 4, 4), QTime(16, 0), Qt::UTC)})
        for (int s = -2; s <= 2; ++s) moments.push_back(change.addSecs(s));
    // Each zone over all the moments, forwards then backwards, then every
    // zone in turn for each moment.
    const auto expectSame = [](const char* name, const QDateTime& moment) {
        const QTimeZone zone(name);
        ASSERT_TRUE(zone.isValid()) << name;
        const std::optional<EntryLocalTime> ours = LocalTimeOf(EntryAt(moment), zone);
        const std::optional<LocalTime> theirs = ToLocalTime(moment.date(), moment.time(), zone);
        ASSERT_TRUE(ours && theirs);
        ASSERT_EQ(IsoLocalText(*ours),
                  theirs->dateTime.toString(u"yyyy-MM-ddTHH:mm:ss") + theirs->offset)
            << name << " " << moment.toString(Qt::ISODate).toStdString();
    };
    for (const char* name : zones) {
        for (const QDateTime& moment : moments) expectSame(name, moment);
        for (auto it = moments.rbegin(); it != moments.rend(); ++it) expectSame(name, *it);
    }
    for (const QDateTime& moment : moments)
        for (const char* name : zones) expectSame(name, moment);
}

}  // namespace
}  // namespace gpscard
