/*
 * Checks tick differences across the 32-bit wrap and the transfer rate worked out from bytes and
 * milliseconds.
 */
#include "platform/core/tick_count.h"

#include <gtest/gtest.h>

namespace gpscard {
namespace {

TEST(ElapsedTicksTest, UnsignedDifferenceAcrossTheWrap) {
    // From 0xFFFFFFF0 it takes 0x10 ticks to reach the wrap and 0x10 more to reach 0x10, so 0x20
    // in all.
    const struct {
        uint32_t earlier;
        uint32_t later;
        uint32_t elapsed;
    } cases[] = {
        {100, 350, 250},
        {7, 7, 0},
        {0xFFFFFFF0u, 0x10u, 0x20u},
        {0xFFFFFFFFu, 0u, 1u},
        {0x80000000u, 0x7FFFFFFFu, 0xFFFFFFFFu},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.earlier);
        EXPECT_EQ(ElapsedTicks(c.earlier, c.later), c.elapsed);
    }
}

TEST(TransferRateTest, KilobytesPerSecond) {
    double rate = -1;
    ASSERT_TRUE(TransferRate(1024.0 * 1024.0, 500, rate));
    // 1024 KB in half a second.
    EXPECT_DOUBLE_EQ(rate, 2048.0);
    ASSERT_TRUE(TransferRate(512.0, 3, rate));
    EXPECT_DOUBLE_EQ(rate, (512.0 / 1024.0) / 0.003);
}

TEST(TransferRateTest, NoElapsedTimeKeepsThePreviousRate) {
    double rate = 123.5;
    EXPECT_FALSE(TransferRate(4096.0, 0, rate));
    EXPECT_EQ(rate, 123.5);
}

}  // namespace
}  // namespace gpscard
