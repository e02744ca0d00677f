// A document's bytes handed on in blocks, and the times the documents write
// without a calendar library, against the library's own dates.
#include <gtest/gtest.h>

#include <QTimeZone>

#include "documents/document_out.h"
#include "geo/geo_text.h"
#include "geo/geo_tools.h"

namespace gpscard::testing {
namespace {

TEST(DocumentOutTest, HandsOnEveryByteInOrderAndTellsAFailedBlock) {
    for (const bool sinkFails : {false, true}) {
        std::string got;
        int blocks = 0;
        DocumentOut out([&](const char* data, size_t size) {
            got.append(data, size);
            return !(sinkFails && ++blocks == 2);
        });
        std::string sent;
        for (int i = 0; i < 100'000; ++i) {
            const std::string piece = std::to_string(i) + ',';
            out << piece;
            sent += piece;
        }
        EXPECT_EQ(out.Finish(), !sinkFails);
        // A failed block ends the handing on: the rest would only fail too.
        if (sinkFails) {
            EXPECT_LT(got.size(), sent.size());
        } else {
            EXPECT_EQ(got, sent);
        }
    }
}

TEST(DocumentOutTest, TimesAreTheCalendarsTimes) {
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
    };
    for (const Case& c : cases) {
        TocEntry e = Entry(1, 1, 1, c.date, c.hour, c.minute, c.second);
        const std::optional<QDateTime> expected = EntryUtcDateTime(e);
        const std::optional<uint32_t> seconds = EntryUtcSeconds(e);
        const std::string name = QStringLiteral("%1.%2.%3 %4:%5:%6")
                                     .arg(c.date[0])
                                     .arg(c.date[1])
                                     .arg(c.date[2])
                                     .arg(c.hour)
                                     .arg(c.minute)
                                     .arg(c.second)
                                     .toStdString();
        ASSERT_EQ(seconds.has_value(), expected.has_value()) << name;
        if (!expected) continue;
        std::string text;
        DocumentOut out([&](const char* data, size_t size) {
            text.append(data, size);
            return true;
        });
        out.UtcTime(*seconds);
        ASSERT_TRUE(out.Finish());
        EXPECT_EQ(text, UtcTimeText(*expected).toStdString()) << name;
        const QDateTime epoch(QDate(1980, 1, 1), QTime(0, 0), QTimeZone::utc());
        EXPECT_EQ(int64_t{*seconds}, epoch.secsTo(*expected)) << name;
    }
}

}  // namespace
}  // namespace gpscard::testing
