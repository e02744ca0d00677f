// Reading ahead in blocks hands out exactly what reading sector by sector
// gives, unreadable sectors included.
#include <gtest/gtest.h>
#include <QFile>
#include <QTemporaryDir>

#include <unistd.h>
#include <vector>

#include "support/failing_sector_reader.h"

namespace gpscard::testing {
namespace {

constexpr int64_t kBlockSectors = kReadAheadBytes / kSectorSize;

// Equality covers the bytes as well as the result, so two failed reads match only if they also
// left the same buffer behind.
struct SectorRead {
    bool ok = false;
    QByteArray bytes;
    bool operator==(const SectorRead&) const = default;
};

// Reads sectors first..last in order within one session, each into a buffer
// that starts as 0xEE, as the commands read a run of sectors.
std::vector<SectorRead> ReadRun(DeviceReader& reader, const QString& device, int64_t first,
                                int64_t last) {
    std::vector<SectorRead> reads;
    reader.BeginSession();
    for (int64_t n = first; n <= last; ++n) {
        // A fresh buffer for each sector keeps bytes of the previous one from passing as a result,
        // and the fill shows what a failed read did or didn't touch.
        QByteArray buffer(kSectorSize, '\xEE');
        const bool ok = reader.ReadSector(device, static_cast<int32_t>(n),
                                          reinterpret_cast<uint8_t*>(buffer.data()));
        reads.push_back({ok, buffer});
    }
    reader.EndSession();
    return reads;
}

// badSector counts from 1 like the sectors themselves, so 0 matches none and stands for a card
// without a fault.
struct BlockCase {
    const char* name;
    int64_t badSector;
    BadSectorRead mode;
};

// GoogleTest finds this by argument lookup and prints the case's name instead of the raw bytes of
// the struct.
void PrintTo(const BlockCase& c, std::ostream* os) { *os << c.name; }

class BlockReadTest : public ::testing::TestWithParam<BlockCase> {
protected:
    // Two and a half blocks and 100 bytes: the last block ends early, inside
    // a sector. Every sector's bytes differ from every other's.
    void SetUp() override {
        const int64_t size = (2 * kBlockSectors + kBlockSectors / 2) * kSectorSize + 100;
        bytes_.resize(size);
        for (int64_t i = 0; i < size; ++i)
            bytes_[static_cast<qsizetype>(i)] =
                static_cast<char>((i * 7 + i / kSectorSize * 13) & 0xFF);
        path_ = dir_.filePath(QStringLiteral("card.bin"));
        QFile file(path_);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        ASSERT_EQ(file.write(bytes_), bytes_.size());
    }
    // Two past the last whole sector: the first of them is the one cut off after 100 bytes, the
    // second lies wholly beyond the end. Runs up to here therefore cover both ways of ending.
    int64_t LastSector() const { return bytes_.size() / kSectorSize + 2; }

    QTemporaryDir dir_;
    QString path_;
    QByteArray bytes_;
};

// Two readers get the same file and the same bad sector and differ only in how much they may read
// at once. The one limited to a single sector is first checked against the file's bytes, then
// serves as the measure for the other.
TEST_P(BlockReadTest, ARunGivesWhatSectorBySectorGives) {
    const BlockCase& c = GetParam();
    FailingSectorReader bySector(kSectorSize, c.badSector, c.mode);
    FailingSectorReader byBlock(kReadAheadBytes, c.badSector, c.mode);
    const std::vector<SectorRead> expected = ReadRun(bySector, path_, 1, LastSector());
    const std::vector<SectorRead> got = ReadRun(byBlock, path_, 1, LastSector());

    // Sector by sector: the bad sector and those past the end fail, every
    // other sector is its bytes.
    const int64_t wholeSectors = bytes_.size() / kSectorSize;
    for (int64_t n = 1; n <= LastSector(); ++n) {
        // Sector numbers start at 1, the vector at 0.
        const SectorRead& read = expected[static_cast<size_t>(n - 1)];
        EXPECT_EQ(read.ok, n != c.badSector && n <= wholeSectors) << n;
        if (read.ok) {
            EXPECT_EQ(read.bytes, bytes_.mid((n - 1) * kSectorSize, kSectorSize)) << n;
        }
    }
    ASSERT_EQ(got.size(), expected.size());
    // Failed sectors are compared as well, including what their buffers hold afterwards.
    for (size_t i = 0; i < got.size(); ++i) EXPECT_EQ(got[i], expected[i]) << "sector " << i + 1;
    // And it did so in blocks, not sector by sector: the one block that
    // failed is read again sector by sector.
    EXPECT_LT(byBlock.reads, kBlockSectors + 20);
    // Guards the reference: it must really have needed about one read per sector, or the
    // comparison would say nothing about reading ahead.
    EXPECT_GE(bySector.reads, LastSector() - 3);
}

// Blocks start at sectors 1, kBlockSectors + 1 and 2 * kBlockSectors + 1, so the bad sector falls
// inside, on the first and on the last place of the second block, and in the shorter third one.
INSTANTIATE_TEST_SUITE_P(
    BadSectors, BlockReadTest,
    ::testing::Values(BlockCase{"InsideTheSecondBlock", kBlockSectors + 700, BadSectorRead::Error},
                      BlockCase{"InsideTheSecondBlockShort", kBlockSectors + 700,
                                BadSectorRead::ShortRead},
                      BlockCase{"FirstOfABlock", kBlockSectors + 1, BadSectorRead::Error},
                      BlockCase{"LastOfABlockShort", 2 * kBlockSectors, BadSectorRead::ShortRead},
                      BlockCase{"InTheShortLastBlock", 2 * kBlockSectors + 5, BadSectorRead::Error},
                      BlockCase{"NoneOnTheCard", 0, BadSectorRead::Error}),
    [](const ::testing::TestParamInfo<BlockCase>& param) { return param.param.name; });

// TEST_F runs the fixture without a parameter, so GetParam must not be called here; the modes are
// looped over by hand.
TEST_F(BlockReadTest, AFailedRunIsReadAgainSectorBySectorWithoutItsBlock) {
    const BadSectorRead modes[] = {BadSectorRead::Error, BadSectorRead::ShortRead};
    for (BadSectorRead mode : modes) {
        SCOPED_TRACE(mode == BadSectorRead::Error ? "error" : "short read");
        const int64_t bad = kBlockSectors + 700;
        FailingSectorReader reader(kReadAheadBytes, bad, mode);
        reader.BeginSession();
        std::vector<uint8_t> run(kReadAheadBytes);
        EXPECT_FALSE(reader.ReadRun(path_, kBlockSectors + 1, run.size(), run.data()));
        // Taken after the failed run, so the difference at the end counts the single reads alone.
        const int runReads = reader.reads;
        for (int64_t n = kBlockSectors + 1; n <= 2 * kBlockSectors; ++n) {
            QByteArray buffer(kSectorSize, '\0');
            const bool read = reader.ReadSector(path_, static_cast<int32_t>(n),
                                                reinterpret_cast<uint8_t*>(buffer.data()));
            EXPECT_EQ(read, n != bad) << n;
            if (read) {
                EXPECT_EQ(buffer, bytes_.mid((n - 1) * kSectorSize, kSectorSize)) << n;
            }
            // Consecutive sectors would normally start a block. After the failed run each must
            // come from a read of its own, or the bad sector would make a whole block fail again.
            EXPECT_EQ(reader.SectorsOfLastRead(), 1) << n;
        }
        reader.EndSession();
        // Exactly one read per sector: no further try at the block and no sector read twice.
        EXPECT_EQ(reader.reads - runReads, kBlockSectors);
    }
}

TEST_F(BlockReadTest, LoneSectorsAreReadOnTheirOwn) {
    FailingSectorReader reader(kReadAheadBytes, 0, BadSectorRead::Error);
    // No number here follows directly on the one before, so no read ahead may start. The repeated
    // 2 is read again too, which makes five reads for five calls.
    const int64_t lone[] = {2, 2, 700, 5, 3000};
    reader.BeginSession();
    for (int64_t n : lone) {
        SCOPED_TRACE(n);
        QByteArray buffer(kSectorSize, '\0');
        ASSERT_TRUE(reader.ReadSector(path_, static_cast<int32_t>(n),
                                      reinterpret_cast<uint8_t*>(buffer.data())));
        EXPECT_EQ(buffer, bytes_.mid((n - 1) * kSectorSize, kSectorSize));
        EXPECT_EQ(reader.SectorsOfLastRead(), 1);
    }
    reader.EndSession();
    EXPECT_EQ(reader.reads, 5);
}

// The second of two consecutive sectors triggers the block. That block is the one the sector lies
// in, not one starting at the sector: after 11 is read, 9 is served as well. A count of 0 means
// the sector came from the block already held.
TEST_F(BlockReadTest, TheSectorThatStartsABlockCarriesItsSectors) {
    FailingSectorReader reader(kReadAheadBytes, 0, BadSectorRead::Error);
    const struct {
        int64_t n;
        int sectors;
    } steps[] = {
        {10, 1},                                // alone
        {11, static_cast<int>(kBlockSectors)},  // a run: the first block
        {12, 0},                                // out of it
        {9, 0},                                 // also before, within the block
        {2 * kBlockSectors + 1, 1},             // alone again, in the last block
        {2 * kBlockSectors + 2, static_cast<int>(kBlockSectors / 2)},  // its whole sectors
    };
    reader.BeginSession();
    for (const auto& step : steps) {
        SCOPED_TRACE(step.n);
        QByteArray buffer(kSectorSize, '\0');
        ASSERT_TRUE(reader.ReadSector(path_, static_cast<int32_t>(step.n),
                                      reinterpret_cast<uint8_t*>(buffer.data())));
        EXPECT_EQ(buffer, bytes_.mid((step.n - 1) * kSectorSize, kSectorSize));
        // In the last block only kBlockSectors / 2 sectors count, as the 100 bytes behind them
        // make no whole sector.
        EXPECT_EQ(reader.SectorsOfLastRead(), step.sectors);
    }
    reader.EndSession();
}

}  // namespace
}  // namespace gpscard::testing
