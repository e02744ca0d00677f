// Copying a card into an image in runs gives, byte for byte and finding for
// finding, what copying it sector by sector gives.
#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>
#include <optional>
#include <utility>
#include <vector>

#include "card/sector_source.h"
#include "card_tools/image_copy.h"
#include "support/failing_sector_reader.h"

namespace gpscard::testing {
namespace {

constexpr int64_t kBlock = kReadAheadBytes / kSectorSize;

// Keeps what the copy hands over; stops, or fails to write, where told.
class RecordingSink : public CopySink {
public:
    QByteArray bytes;
    std::vector<std::pair<int64_t, int64_t>> copied;
    int begins = 0;
    int runReads = 0;
    int failedRuns = 0;
    int sectorReads = 0;
    int64_t stopAfter = -1;     // stops once this sector is copied
    qsizetype writeLimit = -1;  // the bytes the image takes at most
    bool stopped = false;
    bool writeFailed = false;

    bool ReadStarts() override {
        stopped = stopAfter >= 0 && !copied.empty() && copied.back().first >= stopAfter;
        if (!stopped) ++begins;
        return !stopped;
    }
    void ReadEnds(const CopyRead& read) override {
        ++(read.kind == CopyRead::Kind::Run         ? runReads
           : read.kind == CopyRead::Kind::FailedRun ? failedRuns
                                                    : sectorReads);
    }
    bool Bytes(const CopyPiece& piece) override {
        if (writeLimit >= 0 && bytes.size() + static_cast<qsizetype>(piece.size) > writeLimit) {
            writeFailed = true;
            return false;
        }
        bytes.append(reinterpret_cast<const char*>(piece.data), static_cast<qsizetype>(piece.size));
        copied.emplace_back(piece.first + piece.sectors - 1, piece.sectors);
        return true;
    }
    void Problem(const CopyProblem&) override {}
};

struct CopyCase {
    const char* name;
    int64_t driveBytes;
    int64_t last;
    size_t lastBytes;
    int64_t bad;  // 0: none
    BadSectorRead mode;
    int64_t unreadable;
    std::optional<int64_t> leftOutFrom;
    int sectorReads;  // reads of a sector on its own, when reading in runs
};

void PrintTo(const CopyCase& c, std::ostream* os) { *os << c.name; }

class ImageCopyTest : public ::testing::TestWithParam<CopyCase> {
protected:
    // Every sector's bytes differ from every other's.
    void WriteDrive(int64_t size) {
        card_.resize(size);
        for (int64_t i = 0; i < size; ++i)
            card_[static_cast<qsizetype>(i)] =
                static_cast<char>((i * 7 + i / kSectorSize * 13) & 0xFF);
        QFile file(path_);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        ASSERT_EQ(file.write(card_), card_.size());
    }
    CopyResult Copy(FailingSectorReader& reader, int64_t last, size_t lastBytes,
                    RecordingSink& sink) {
        DriveSectorSource source(reader, path_);
        reader.BeginSession();
        const CopyResult result =
            CopySectors(source, {1, last, lastBytes}, ImageCopyPolicy(), sink);
        reader.EndSession();
        return result;
    }

    QTemporaryDir dir_;
    QString path_ = dir_.filePath(QStringLiteral("card.bin"));
    QByteArray card_;
};

TEST_P(ImageCopyTest, RunsGiveWhatSectorBySectorGives) {
    const CopyCase& c = GetParam();
    WriteDrive(c.driveBytes);
    FailingSectorReader byRun(kReadAheadBytes, c.bad, c.mode);
    FailingSectorReader bySector(kSectorSize, c.bad, c.mode);
    RecordingSink runSink;
    RecordingSink sectorSink;
    const CopyResult got = Copy(byRun, c.last, c.lastBytes, runSink);
    const CopyResult expected = Copy(bySector, c.last, c.lastBytes, sectorSink);

    // The card's bytes, zeros for a sector that is bad or not held whole,
    // up to where the copy ends.
    QByteArray image;
    const int64_t end = c.leftOutFrom ? *c.leftOutFrom - 1 : c.last;
    for (int64_t k = 1; k <= end; ++k) {
        const qsizetype count = k == c.last ? static_cast<qsizetype>(c.lastBytes) : kSectorSize;
        const bool whole = k * kSectorSize <= c.driveBytes;
        image += k == c.bad || !whole ? QByteArray(count, '\0')
                                      : card_.mid((k - 1) * kSectorSize, count);
    }
    const std::pair<const CopyResult*, const RecordingSink*> copies[] = {{&got, &runSink},
                                                                         {&expected, &sectorSink}};
    for (const auto& [result, sink] : copies) {
        EXPECT_TRUE(sink->bytes == image);
        EXPECT_EQ(result->bytes, image.size());
        EXPECT_EQ(result->sectors, end);
        EXPECT_EQ(result->unreadable, c.unreadable);
        EXPECT_EQ(result->leftOutFrom, c.leftOutFrom);
        EXPECT_FALSE(result->ended);
        EXPECT_FALSE(sink->writeFailed);
        // Every sector is shown as copied once, in order.
        int64_t shown = 0;
        for (const auto& [n, count] : sink->copied) {
            shown += count;
            EXPECT_EQ(n, shown);
        }
        EXPECT_EQ(shown, end);
        // Each read is timed once.
        EXPECT_EQ(sink->begins, sink->runReads + sink->failedRuns + sink->sectorReads);
    }
    EXPECT_EQ(sectorSink.runReads, 0);
    EXPECT_EQ(runSink.sectorReads, c.sectorReads);
    EXPECT_LE(byRun.reads, runSink.runReads + c.sectorReads + 3);
}

INSTANTIATE_TEST_SUITE_P(
    Cards, ImageCopyTest,
    ::testing::Values(CopyCase{"AllReadable", (2 * kBlock + 300) * kSectorSize, 2 * kBlock + 300,
                               300, 0, BadSectorRead::Error, 0, std::nullopt, 0},
                      CopyCase{"BadSectorInsideARun", (2 * kBlock + 300) * kSectorSize,
                               2 * kBlock + 300, 512, kBlock + 700, BadSectorRead::Error, 1,
                               std::nullopt, static_cast<int>(kBlock)},
                      CopyCase{"BadSectorInsideARunShort", (2 * kBlock + 300) * kSectorSize,
                               2 * kBlock + 300, 512, kBlock + 700, BadSectorRead::ShortRead, 1,
                               std::nullopt, static_cast<int>(kBlock)},
                      CopyCase{"BadLastSector", (2 * kBlock + 300) * kSectorSize, 2 * kBlock + 300,
                               0, 2 * kBlock + 300, BadSectorRead::Error, 1, std::nullopt, 300},
                      CopyCase{"DriveEndsInsideARun", (2 * kBlock + 10) * kSectorSize + 100,
                               2 * kBlock + 300, 300, 0, BadSectorRead::Error, 2, 2 * kBlock + 13,
                               12},
                      CopyCase{"DriveEndsWhereARunStarts", 2 * kBlock* kSectorSize, 2 * kBlock + 5,
                               512, 0, BadSectorRead::Error, 1, 2 * kBlock + 2, 1}),
    [](const ::testing::TestParamInfo<CopyCase>& param) { return param.param.name; });

TEST_F(ImageCopyTest, StopAndFailedWriteEndTheCopyAfterTheLastRunWritten) {
    const struct {
        const char* name;
        int64_t stopAfter;
        qsizetype writeLimit;
    } cases[] = {
        {"stopped", kBlock, -1},
        {"disk full", -1, kBlock * kSectorSize + 1000},
    };
    WriteDrive(3 * kBlock * kSectorSize);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        FailingSectorReader reader(kReadAheadBytes, 0, BadSectorRead::Error);
        RecordingSink sink;
        sink.stopAfter = c.stopAfter;
        sink.writeLimit = c.writeLimit;
        const CopyResult result = Copy(reader, 3 * kBlock, 512, sink);
        EXPECT_TRUE(result.ended);
        EXPECT_EQ(sink.stopped, c.stopAfter >= 0);
        EXPECT_EQ(sink.writeFailed, c.writeLimit >= 0);
        EXPECT_EQ(result.sectors, kBlock);
        EXPECT_TRUE(sink.bytes == card_.left(kBlock * kSectorSize));
        EXPECT_EQ(sink.copied, (std::vector<std::pair<int64_t, int64_t>>{{kBlock, kBlock}}));
    }
}

}  // namespace
}  // namespace gpscard::testing
