#include <gtest/gtest.h>

#include "card_tools/drive_search.h"

namespace gpscard::testing {
namespace {

TEST(DriveSearchTest, LoggerCardNeedsSizeUsedBytesAndEntries) {
    const struct {
        int32_t size, used, entries;
        bool card;
    } cases[] = {
        {1, 1, 1, true},   {4096, 2000, 12, true},
        {0, 0, 0, false},  {0, 1, 1, false},
        {1, 0, 1, false},  {1, 1, 0, false},
        {-1, 1, 1, false}, {1, -1, 1, false},
        {1, 1, -1, false}, {INT32_MIN, INT32_MIN, INT32_MIN, false},
    };
    for (const auto& c : cases) {
        MasterToc toc;
        toc.VolumeSize = c.size;
        toc.UsedBytes = c.used;
        toc.EntryCount = c.entries;
        EXPECT_EQ(HoldsLoggerCard(toc), c.card) << c.size << " " << c.used << " " << c.entries;
    }
}

}  // namespace
}  // namespace gpscard::testing
