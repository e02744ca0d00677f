// Where the sector source ends: which entries lie past it, which sectors of
// a copy it holds, and the texts that say so.

#include <gtest/gtest.h>

#include <cctype>
#include <optional>
#include <string>

#include "card/source_end.h"
#include "fixtures/card_image_builder.h"

namespace gpscard {
namespace {

TEST(SourceEnd, EntryRecordOffsetsMatchTheCardLayout) {
    for (int32_t n : {0, 1, 2, 7, 8, 9, 16, 17, 1000, INT32_MAX}) {
        ASSERT_TRUE(EntryRecordOffset(n).has_value()) << n;
        EXPECT_EQ(*EntryRecordOffset(n), fixtures::EntryOffset(n)) << n;
    }
    EXPECT_FALSE(EntryRecordOffset(-1).has_value());
    EXPECT_FALSE(EntryRecordOffset(int64_t{INT32_MAX} + 1).has_value());
}

struct EntryCase {
    int64_t n;
    int64_t sourceBytes;
    bool pastEnd;
};

class EntryPastEndTest : public ::testing::TestWithParam<EntryCase> {};

TEST_P(EntryPastEndTest, RecordStartDecides) {
    const EntryCase c = GetParam();
    EXPECT_EQ(EntryPastEnd(c.n, c.sourceBytes), c.pastEnd)
        << "entry " << c.n << " in " << c.sourceBytes << " bytes";
}

INSTANTIATE_TEST_SUITE_P(
    Cases, EntryPastEndTest,
    ::testing::Values(
        // Entry 1 starts at byte 1024: an image of 1024 bytes holds nothing of it.
        EntryCase{1, 1024, true}, EntryCase{1, 1025, false},
        // Entry 8 (slot 8 of sector 3) starts at 1024 + 447; its record may
        // end past the image and still be read, as far as it goes.
        EntryCase{8, 1471, true}, EntryCase{8, 1472, false},
        // Entry 0 lies in sector 2, before the TOC.
        EntryCase{0, 959, true}, EntryCase{0, 960, false},
        // Numbers below 0 name no slot: never past the end, they read as zeros.
        EntryCase{-5, 0, false}, EntryCase{INT32_MAX, int64_t{1} << 40, false},
        EntryCase{INT32_MAX, int64_t{1} << 37, true}, EntryCase{1, 0, true}));

struct SpanCase {
    const char* name;
    int64_t first, last;
    std::optional<int64_t> sourceBytes;
    SectorSpan held;
    std::optional<SectorSpan> before, after;
};

class SectorsOnSourceTest : public ::testing::TestWithParam<SpanCase> {};

TEST_P(SectorsOnSourceTest, SplitsAtBothEnds) {
    const SpanCase c = GetParam();
    const SourceSectors split = SectorsOnSource(c.first, c.last, c.sourceBytes);
    EXPECT_EQ(split.held, c.held) << c.name;
    EXPECT_EQ(split.before, c.before) << c.name;
    EXPECT_EQ(split.after, c.after) << c.name;
}

const int64_t kTenSectors = 10 * 512;

INSTANTIATE_TEST_SUITE_P(
    Cases, SectorsOnSourceTest,
    ::testing::Values(
        SpanCase{"within", 3, 7, kTenSectors, {3, 7}, {}, {}},
        SpanCase{"up to the last sector", 3, 10, kTenSectors, {3, 10}, {}, {}},
        SpanCase{"a sector held in part counts as held", 3, 11, kTenSectors + 1, {3, 11}, {}, {}},
        SpanCase{"past the end", 8, 12, kTenSectors, {8, 10}, {}, SectorSpan{11, 12}},
        SpanCase{"wholly past the end", 20, 30, kTenSectors, {20, 10}, {}, SectorSpan{20, 30}},
        SpanCase{
            "absurd length", 5, INT32_MAX, kTenSectors, {5, 10}, {}, SectorSpan{11, INT32_MAX}},
        SpanCase{"before the start", -3, 2, kTenSectors, {1, 2}, SectorSpan{-3, 0}, {}},
        SpanCase{"wholly before the start",
                 INT32_MIN,
                 -1,
                 kTenSectors,
                 {1, -1},
                 SectorSpan{INT32_MIN, -1},
                 {}},
        SpanCase{"both sides", 0, 11, kTenSectors, {1, 10}, SectorSpan{0, 0}, SectorSpan{11, 11}},
        SpanCase{"backwards asks for nothing", 9, 4, kTenSectors, {9, 4}, {}, {}},
        SpanCase{"unknown length", 5, INT32_MAX, std::nullopt, {5, INT32_MAX}, {}, {}},
        SpanCase{
            "unknown length, before the start", -1, 3, std::nullopt, {1, 3}, SectorSpan{-1, 0}, {}},
        SpanCase{"empty source", 1, 2, 0, {1, 0}, {}, SectorSpan{1, 2}}),
    [](const auto& param_info) {
        std::string name = param_info.param.name;
        for (char& c : name)
            if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
        return name;
    });

TEST(SourceEnd, Texts) {
    EXPECT_EQ(EntriesPastEndText(145),
              "Einträge ab 145 liegen hinter dem Ende des Quellmediums und wurden nicht gelesen.");
    EXPECT_EQ(SectorsOutsideLine(11, 2147483647),
              "Sektoren 11 bis 2147483647 liegen au\xDF"
              "erhalb des Quellmediums und wurden nicht kopiert.");
    EXPECT_EQ(SectorsOutsideLine(-4, -4),
              "Sektor -4 liegt au\xDF"
              "erhalb des Quellmediums und wurde nicht kopiert.");
    EXPECT_EQ(ImagePastEndText(41),
              "Imageerstellung beendet - Sektoren ab 41 liegen hinter dem Ende des Quellmediums "
              "und fehlen im Image.");
}

}  // namespace
}  // namespace gpscard
