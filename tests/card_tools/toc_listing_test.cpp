#include <gtest/gtest.h>

#include "card_tools/toc_listing.h"
#include "support/report_lines.h"

namespace gpscard::testing {
namespace {

TEST(TocListingText, FileNameCarriesTheTickCountUnsigned) {
    EXPECT_EQ(TocListingFileName(0), "TOC_0.txt");
    EXPECT_EQ(TocListingFileName(123456), "TOC_123456.txt");
    EXPECT_EQ(TocListingFileName(4294967295u), "TOC_4294967295.txt");
    EXPECT_EQ(TocListingBlockHeader(17), "TOC-Eintrag: 17");
    EXPECT_EQ(TocListingBlockHeader(-3), "TOC-Eintrag: -3");
}

}  // namespace
}  // namespace gpscard::testing
