// The TOC sectors of a loop over entries, read ahead from an image: every
// entry decodes as a read of its own sector gives it, and no sector is read
// that the loop would not read.
#include "card/toc_sector_cache.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "card/card_reader.h"
#include "fixtures/card_image_builder.h"
#include "fixtures/numbered_entries.h"
#include "support/faulty_sector_source.h"
#include "support/report_lines.h"

namespace gpscard {
namespace {

using fixtures::CardImageBuilder;
using fixtures::NumberedEntry;

// An image in memory, read as ImageSectorSource reads a file, that counts
// its reads; its runs can be made to fail, and it can pose as a drive.
class CountingSource : public SectorSource {
public:
    CountingSource(QByteArray bytes, bool runsFail, bool drive)
        : bytes_(std::move(bytes)), runsFail_(runsFail), drive_(drive) {}

    bool ReadSector(int64_t n, uint8_t* buffer) override {
        sectorReads.push_back(n);
        const size_t held = BytesHeld(n);
        if (held > 0) std::memcpy(buffer, bytes_.constData() + (n - 1) * kSectorSize, held);
        return held == kSectorSize;
    }
    bool ReadRun(int64_t first, size_t bytes, uint8_t* out) override {
        runs.push_back({first, first + static_cast<int64_t>(bytes / kSectorSize) - 1});
        const int64_t offset = (first - 1) * kSectorSize;
        if (runsFail_ || first < 1 || offset + static_cast<int64_t>(bytes) > bytes_.size())
            return false;
        std::memcpy(out, bytes_.constData() + offset, bytes);
        return true;
    }
    std::optional<int64_t> ByteCount() override { return bytes_.size(); }
    bool IsDrive() const override { return drive_; }

    struct Run {
        int64_t first, last;
    };
    std::vector<int64_t> sectorReads;
    std::vector<Run> runs;

private:
    QByteArray bytes_;
    bool runsFail_;
    bool drive_;
};

struct CacheCase {
    const char* name;
    int32_t imageBytes;  // the card cut to this length; 0 keeps it whole
    int32_t lastEntry;   // of the loop
    int32_t readUpTo;    // entries 0 .. readUpTo are read, in order
    bool runsFail;
    bool drive;
};

class TocSectorCacheTest : public ::testing::TestWithParam<CacheCase> {};

// 700 entries: sectors 3 to 90, more than one run.
QByteArray Card() {
    CardImageBuilder builder;
    for (int n = 1; n <= 700; ++n) builder.Add(NumberedEntry(n));
    return builder.Build();
}

TEST_P(TocSectorCacheTest, EveryEntryAsItsOwnReadGivesIt) {
    const CacheCase& c = GetParam();
    QByteArray card = Card();
    if (c.imageBytes > 0) card.truncate(c.imageBytes);
    CountingSource cached(card, c.runsFail, c.drive);
    CountingSource direct(card, false, c.drive);
    TocSectorCache cache(c.lastEntry);

    for (int32_t n = 0; n <= c.readUpTo; ++n) {
        SCOPED_TRACE("entry " + std::to_string(n));
        bool cachedRead = false;
        bool directRead = false;
        ASSERT_EQ(TocEntryReport(cache.ReadEntry(cached, n, &cachedRead)),
                  TocEntryReport(ReadTocEntry(direct, n, &directRead)));
        ASSERT_EQ(cachedRead, directRead);
    }
    const CountingSource inOrder = cached;
    // Back to the start, as a second loop with the same cache would go.
    EXPECT_EQ(TocEntryReport(cache.ReadEntry(cached, 1)), TocEntryReport(ReadTocEntry(direct, 1)));
    EXPECT_EQ(TocEntryReport(cache.ReadEntry(cached, -3)),
              TocEntryReport(ReadTocEntry(direct, -3)));

    if (c.drive) {
        EXPECT_TRUE(cached.runs.empty());
        EXPECT_EQ(cached.sectorReads, direct.sectorReads);
        return;
    }
    // No run reaches past the loop's last entry or the image's end.
    const int64_t lastSector = 3 + (c.lastEntry - 1) / 8;
    const int64_t wholeSectors = card.size() / kSectorSize;
    for (const CountingSource::Run& run : cached.runs) {
        EXPECT_LE(run.last, lastSector) << run.first;
        EXPECT_LE(run.last, wholeSectors) << run.first;
    }
    // A run that failed is not tried again, in part or whole: read in
    // order, no sector lies in two runs.
    for (size_t i = 1; i < inOrder.runs.size(); ++i)
        EXPECT_GT(inOrder.runs[i].first, inOrder.runs[i - 1].last) << "run " << i;
    // Read in order, a sector that came whole was read once; only one the
    // image holds in part, or not at all, is read again for each entry.
    std::vector<int64_t> fetched = inOrder.sectorReads;
    if (!c.runsFail)
        for (const CountingSource::Run& run : inOrder.runs)
            for (int64_t k = run.first; k <= run.last; ++k) fetched.push_back(k);
    for (int64_t k = 2; k <= 3 + (c.readUpTo - 1) / 8; ++k) {
        const auto times = std::count(fetched.begin(), fetched.end(), k);
        if (k <= wholeSectors) {
            EXPECT_EQ(times, 1) << "sector " << k;
        } else {
            EXPECT_GE(times, 1) << "sector " << k;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, TocSectorCacheTest,
                         ::testing::Values(CacheCase{"whole", 0, 700, 700, false, false},
                                           CacheCase{"runs_fail", 0, 700, 700, true, false},
                                           CacheCase{"loop_ends_early", 0, 100, 130, false, false},
                                           CacheCase{"image_ends_inside_the_toc", 40 * 512 + 100,
                                                     700, 330, false, false},
                                           CacheCase{"drive", 0, 700, 200, false, true}),
                         [](const ::testing::TestParamInfo<CacheCase>& param) {
                             return std::string(param.param.name);
                         });

TEST(TocSectorCacheFailureTest, ASectorThatFailsIsReadOnceForAllItsEntries) {
    CardImageBuilder builder;
    for (int n = 1; n <= 40; ++n) builder.Add(NumberedEntry(n));
    const QByteArray card = builder.Build();
    constexpr int64_t kBad = 4;  // entries 9 to 16
    // A drive reads the sector alone; an image first in a run, then alone.
    for (const auto& [drive, reads] : {std::pair{true, 1}, std::pair{false, 2}}) {
        SCOPED_TRACE(drive);
        testing::FaultySectorSource source(card, drive);
        source.Fail(kBad);
        TocSectorCache cache(40);
        for (int32_t n = 1; n <= 40; ++n) {
            bool read = true;
            const TocEntry entry = cache.ReadEntry(source, n, &read);
            const TocEntry alone = ReadTocEntry(source, n);
            const bool inBad = LocateEntry(n).sector == kBad;
            EXPECT_EQ(read, !inBad) << n;
            EXPECT_EQ(entry.FileName, inBad ? TocEntry{}.FileName : alone.FileName) << n;
        }
        // Less the reads of each entry alone above, 40 of them.
        EXPECT_EQ(source.readsOf[kBad] - 8, reads);
    }
}

}  // namespace
}  // namespace gpscard
