// Where the sector source ends: which entries lie past it, which sectors of
// a copy it holds, and the texts that say so.

#include <gtest/gtest.h>

#include <cctype>
#include <optional>
#include <string>

#include "card/sector_source.h"
#include "card/source_end.h"
#include "fixtures/card_image_builder.h"

namespace gpscard {
namespace {

TEST(SourceEnd, EntryRecordOffsetsMatchTheCardLayout) {
    // A sector holds eight entries, so 8 and 9, 16 and 17 lie around the change to the next
    // sector. The offsets are checked against those the fixture builder uses to lay out its cards.
    for (int32_t n : {0, 1, 2, 7, 8, 9, 16, 17, 1000, INT32_MAX}) {
        // Has to be an ASSERT, as the next line dereferences the result.
        ASSERT_TRUE(EntryRecordOffset(n).has_value()) << n;
        EXPECT_EQ(*EntryRecordOffset(n), fixtures::EntryOffset(n)) << n;
    }
    // Numbers below 0 or above INT32_MAX have no record and so no offset.
    EXPECT_FALSE(EntryRecordOffset(-1).has_value());
    EXPECT_FALSE(EntryRecordOffset(int64_t{INT32_MAX} + 1).has_value());
}

struct EntryCase {
    int64_t n;
    int64_t sourceBytes;
    bool pastEnd;
};

class EntryPastEndTest : public ::testing::TestWithParam<EntryCase> {};

// An entry is past the end when its first byte is not held, so a source that ends exactly where
// the record starts holds none of it.
TEST_P(EntryPastEndTest, RecordStartDecides) {
    const EntryCase c = GetParam();
    EXPECT_EQ(EntryPastEnd(c.n, c.sourceBytes), c.pastEnd)
        << "entry " << c.n << " in " << c.sourceBytes << " bytes";
}

// Eight entries to a sector are 64 bytes each, which puts entry INT32_MAX a little above 2^37. Its
// offset needs 64 bits, and the two cases for it lie on either side.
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

// A medium of a given length that holds nothing.
class SizedSource : public SectorSource {
public:
    explicit SizedSource(std::optional<int64_t> bytes) : bytes_(bytes) {}
    bool ReadSector(int64_t, uint8_t*) override { return false; }
    std::optional<int64_t> ByteCount() override { return bytes_; }
    bool IsDrive() const override { return false; }

private:
    std::optional<int64_t> bytes_;
};

// A loop goes on up to the first entry past the end and stops after it.
TEST(SourceEnd, EntryLoopStopsAfterTheFirstEntryPastTheEnd) {
    // Most sizes lie just before or after the start of entry 0, 1 or 8; the last one is an unknown
    // size, for which the loop must not stop.
    const std::optional<int64_t> sizes[] = {
        0,           959, 960, 1024, 1025, 1471, 1472, 5000, int64_t{1} << 37, int64_t{1} << 40,
        std::nullopt};
    const int64_t firsts[] = {-3, 0, 1, 9, INT32_MAX - 20};
    for (const std::optional<int64_t>& size : sizes) {
        for (const int64_t first : firsts) {
            SCOPED_TRACE("first " + std::to_string(first) + ", " +
                         (size ? std::to_string(*size) + " bytes" : "unknown size"));
            SizedSource source(size);
            EntryLoopEnd end(source);
            std::optional<int64_t> pastEnd;
            bool stopped = false;
            // n has 64 bits, so the start near INT32_MAX can count up to that limit without
            // overflow.
            for (int64_t n = first; n <= first + 100 && n <= INT32_MAX && !stopped; ++n) {
                // pastEnd is set below, after this check, so the first entry past the end is still
                // reached and only the next one is refused. With 1024 bytes from entry 0: 0 starts
                // at 959 and is held, 1 starts at 1024 and is noted, 2 is refused and StoppedAt()
                // gives 1.
                ASSERT_EQ(end.Reaches(n), !pastEnd) << n;
                stopped = pastEnd.has_value();
                if (size && !pastEnd && EntryPastEnd(n, *size)) pastEnd = n;
            }
            // Only a refusal counts as a stop. A loop that runs out on the first entry past the
            // end reports none.
            EXPECT_EQ(end.StoppedAt(), stopped ? pastEnd : std::nullopt);
        }
    }
}

// k is the sector the copy from first to last has come to. skipTo is the last sector to leave out,
// counted from k; empty means that k is read.
struct SkipCase {
    const char* name;
    int64_t k, first, last;
    std::optional<int64_t> sourceBytes;
    std::optional<int64_t> skipTo;
};

class SkippedSectorsTest : public ::testing::TestWithParam<SkipCase> {};

TEST_P(SkippedSectorsTest, FirstOfAnOutsideRunIsReadTheRestLeftOut) {
    const SkipCase c = GetParam();
    EXPECT_EQ(SkippedSectors(c.k, c.first, c.last, c.sourceBytes), c.skipTo) << c.name;
}

// Sectors 1 to 10 are held, and 11 is the first past the end.
const int64_t kTenSectors = 10 * 512;

// One sector of each outside run is still tried. With ten sectors, 11 is read and 12 skips to 20;
// one byte more makes 11 held in part, so 12 becomes the one to try. The run before the start is
// separate and ends at 0, so a copy from -3 tries -3, skips -2 to 0 and goes on with sector 1. An
// unknown length has no end to skip past, but its start is known.
INSTANTIATE_TEST_SUITE_P(
    Cases, SkippedSectorsTest,
    ::testing::Values(
        SkipCase{"held", 5, 3, 20, kTenSectors, {}},
        SkipCase{"last held", 10, 3, 20, kTenSectors, {}},
        SkipCase{"first past the end is read", 11, 3, 20, kTenSectors, {}},
        SkipCase{"second past the end skips the rest", 12, 3, 20, kTenSectors, 20},
        SkipCase{"held in part counts as held", 11, 3, 20, kTenSectors + 1, {}},
        SkipCase{"past the end with the part held", 12, 3, 20, kTenSectors + 1, {}},
        SkipCase{"a copy starting past the end reads its first", 40, 40, 90, kTenSectors, {}},
        SkipCase{"and leaves out the rest", 41, 40, INT32_MAX, kTenSectors, INT32_MAX},
        SkipCase{"first before the start is read", -3, -3, 5, kTenSectors, {}},
        SkipCase{"the rest before the start up to 0", -2, -3, 5, kTenSectors, 0},
        SkipCase{"a copy wholly before the start", INT32_MIN + 1, INT32_MIN, -7, kTenSectors, -7},
        SkipCase{"sector 1 after the start run", 1, -3, 5, kTenSectors, {}},
        SkipCase{"sector 1 of an empty source is read", 1, -3, 5, 0, {}},
        SkipCase{"sector 2 of an empty source", 2, -3, 5, 0, 5},
        SkipCase{"unknown length reads on", 5000, 1, 9000, std::nullopt, {}},
        SkipCase{"unknown length, before the start", -1, -2, 9, std::nullopt, 0},
        SkipCase{"outside the copy", 21, 3, 20, kTenSectors, {}}),
    [](const auto& param_info) {
        std::string name = param_info.param.name;
        // GoogleTest takes only letters, digits and underscores in a name, so blanks and commas
        // are replaced. Two case names must not become equal by this, since names have to be
        // unique.
        for (char& c : name)
            if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
        return name;
    });

// One byte is enough for a sector to count as inside. Without a length only the sectors below 1
// are outside.
TEST(SourceEnd, SectorOutside) {
    EXPECT_TRUE(SectorOutside(0, kTenSectors));
    EXPECT_TRUE(SectorOutside(-1, std::nullopt));
    EXPECT_FALSE(SectorOutside(1, kTenSectors));
    EXPECT_FALSE(SectorOutside(10, kTenSectors));
    EXPECT_TRUE(SectorOutside(11, kTenSectors));
    EXPECT_FALSE(SectorOutside(11, kTenSectors + 1));
    EXPECT_FALSE(SectorOutside(INT32_MAX, std::nullopt));
}

}  // namespace
}  // namespace gpscard
