// A document's bytes handed on in blocks, and the times of its points.
#include <gtest/gtest.h>

#include "documents/document_out.h"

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

// The seconds of a point of the track as a time: from 1980 on, over leap
// days, to the last second the card can store.
TEST(DocumentOutTest, WritesAPointsTime) {
    const struct {
        uint32_t seconds;
        const char* text;
    } cases[] = {{0, "1980-01-01T00:00:00Z"},
                 {60 * 86400 - 1, "1980-02-29T23:59:59Z"},
                 {3155759999u, "2079-12-31T23:59:59Z"}};
    for (const auto& c : cases) {
        std::string text;
        DocumentOut out([&](const char* data, size_t size) {
            text.append(data, size);
            return true;
        });
        out.UtcTime(c.seconds);
        ASSERT_TRUE(out.Finish());
        EXPECT_EQ(text, c.text);
    }
}

}  // namespace
}  // namespace gpscard::testing
