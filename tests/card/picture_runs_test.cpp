// A picture that lies wholly inside the card is read in runs of many sectors
// and handed on whole; what comes out, problems included, is what reading
// sector by sector gives.
#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include "card/card_reader.h"
#include "fixtures/card_image_builder.h"
#include "platform/core/output_file.h"
#include "support/failing_sector_reader.h"

namespace gpscard::testing {
namespace {

using fixtures::CardImageBuilder;
using fixtures::FixtureEntry;

// Notes how the copy reached the sink.
class CountingSink : public CopySink {
public:
    PictureBytes out;
    int begun = 0;
    std::vector<int64_t> runs;  // sectors of each read in one go
    int writes = 0;

    bool ReadStarts() override {
        ++begun;
        return true;
    }
    void ReadEnds(const CopyRead& read) override { runs.push_back(read.sectors); }
    bool Bytes(const CopyPiece& piece) override {
        if (piece.mapped) return Mapped(piece);
        ++writes;
        out.bytes.append(reinterpret_cast<const char*>(piece.data),
                         static_cast<qsizetype>(piece.size));
        return true;
    }
    virtual bool Mapped(const CopyPiece&) {
        ADD_FAILURE() << "a mapped piece the sink did not ask for";
        return false;
    }
    void Problem(const CopyProblem& problem) override { out.problems.push_back(problem); }
};

// Writes the picture into a file, taking the runs of a mapped image as
// mapped bytes.
class FileSink : public CountingSink {
public:
    explicit FileSink(const QString& path) : file(path) {}
    bool Bytes(const CopyPiece& piece) override {
        if (!CountingSink::Bytes(piece)) return false;
        if (!piece.mapped) {
            EXPECT_TRUE(file.Write(piece.data, piece.size));
        }
        return true;
    }
    bool Mapped(const CopyPiece& piece) override {
        const bool taken = file.WriteMapped(piece.data, piece.size);
        mappedWrites += taken ? 1 : 0;
        return taken;
    }

    OutputFile file;
    int mappedWrites = 0;
};

FixtureEntry Picture(const QByteArray& file, qsizetype bytes, int seed) {
    return fixtures::NamedEntry("BILDER", file).Content(fixtures::PatternBytes(bytes, 3, seed, 17));
}

class PictureRunsTest : public ::testing::Test {
protected:
    QString Write(const QByteArray& bytes) {
        const QString path = dir_.filePath(QStringLiteral("card%1.img").arg(++files_));
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size());
        return path;
    }
    // The picture of entry n through `device`, in one session.
    CountingSink FromDrive(DeviceReader& device, const QString& path, int32_t n) {
        CountingSink sink;
        device.BeginSession();
        {
            const auto reader = CardReader::OpenDrive(device, path);
            reader->ReadPicture(reader->ReadEntry(n), sink, false);
        }
        device.EndSession();
        return sink;
    }

    // The same, held whole by the reader (runs read straight into the bytes).
    PictureBytes HeldFromDrive(DeviceReader& device, const QString& path, int32_t n) {
        device.BeginSession();
        PictureBytes held;
        {
            const auto reader = CardReader::OpenDrive(device, path);
            held = reader->ReadPicture(reader->ReadEntry(n));
        }
        device.EndSession();
        return held;
    }

    QTemporaryDir dir_;
    int files_ = 0;
};

TEST_F(PictureRunsTest, AnImageGivesEachPictureInRunsOfUpTo8192Sectors) {
    // 5 MiB less 77 bytes: a run of 8192 sectors and one of the rest; the
    // image ends inside the last picture's last sector.
    const CardImageBuilder card = CardImageBuilder()
                                      .Add(Picture("KLEIN", 700, 1))
                                      .Add(Picture("GROSS", 10 * 1024 * 512 - 77, 2))
                                      .TruncateToUsed();
    const QByteArray bytes = card.Build();
    const auto reader = CardReader::OpenImage(Write(bytes));
    const struct {
        int32_t n;
        std::vector<int64_t> runs;
    } cases[] = {{1, {2}}, {2, {8192, 10 * 1024 - 8192}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.n);
        CountingSink sink;
        reader->ReadPicture(reader->ReadEntry(c.n), sink, false);
        EXPECT_TRUE(sink.out.problems.empty());
        EXPECT_TRUE(sink.out.bytes == fixtures::ExtractedBytes(bytes, card.Entry(c.n)));
        EXPECT_EQ(sink.runs, c.runs);
        EXPECT_EQ(sink.writes, static_cast<int>(c.runs.size()));
        EXPECT_EQ(sink.begun, static_cast<int>(c.runs.size()));
    }
}

TEST_F(PictureRunsTest, AMappedImageCutShortMeanwhileGivesWhatReadingItGives) {
    // The second picture spans two runs; the image is cut inside its second
    // run, or not at all, after it was opened (and its length measured).
    const CardImageBuilder card =
        CardImageBuilder().Add(Picture("A", 700, 1)).Add(Picture("B", 10 * 1024 * 512 - 77, 2));
    const QByteArray bytes = card.Build();
    const FixtureEntry b = card.Entry(2);
    const int64_t cut = (b.startSector + 8192 + 100) * int64_t{kSectorSize} + 17;
    for (const int64_t length : {int64_t{0}, cut}) {
        SCOPED_TRACE(length);
        const QString image = Write(bytes);
        const auto reader = CardReader::OpenImage(image);
        const TocEntry entry = reader->ReadEntry(2);
        if (length > 0) {
            ASSERT_TRUE(QFile::resize(image, length));
        }
        const QString out = dir_.filePath(QStringLiteral("b%1.jpg").arg(length));
        // In card order, as extract reads them: only runs that go on where
        // the last ended come mapped.
        CountingSink before;
        reader->ReadPicture(reader->ReadEntry(1), before, true);
        FileSink sink(out);
        reader->ReadPicture(entry, sink, true);
        ASSERT_TRUE(sink.file.Close());
        CountingSink read;
        reader->ReadPicture(entry, read, false);
        QFile file(out);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        EXPECT_TRUE(file.readAll() == read.out.bytes);
        EXPECT_EQ(sink.out.problems.size(), read.out.problems.size());
        if (length == 0) {
            EXPECT_TRUE(read.out.bytes == fixtures::ExtractedBytes(bytes, b));
            EXPECT_EQ(sink.mappedWrites, 2);
        } else {
            // The second run could not be written from the mapping, and
            // went sector by sector.
            EXPECT_EQ(sink.mappedWrites, 1);
            EXPECT_GT(sink.runs.size(), 2u);
            // What the cut took is reported, not passed off as read.
            EXPECT_FALSE(read.out.problems.empty());
            EXPECT_LT(read.out.bytes.size(), fixtures::ExtractedBytes(bytes, b).size());
        }
    }
}

TEST_F(PictureRunsTest, ASinkThatTakesNoMappedRunsGetsTheSameRunsThroughWrite) {
    const CardImageBuilder card =
        CardImageBuilder().Add(Picture("A", 700, 1)).Add(Picture("B", 10 * 1024 * 512 - 77, 2));
    const QByteArray bytes = card.Build();
    const auto reader = CardReader::OpenImage(Write(bytes));
    const TocEntry entry = reader->ReadEntry(2);
    for (const bool mapped : {true, false}) {
        SCOPED_TRACE(mapped);
        const QString out =
            dir_.filePath(mapped ? QStringLiteral("m.jpg") : QStringLiteral("r.jpg"));
        CountingSink before;
        reader->ReadPicture(reader->ReadEntry(1), before, mapped);
        FileSink sink(out);
        reader->ReadPicture(entry, sink, mapped);
        ASSERT_TRUE(sink.file.Close());
        EXPECT_EQ(sink.mappedWrites, mapped ? 2 : 0);
        EXPECT_EQ(sink.writes, mapped ? 0 : 2);
        EXPECT_EQ(sink.runs, (std::vector<int64_t>{8192, 10 * 1024 - 8192}));
        QFile file(out);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        EXPECT_TRUE(file.readAll() == fixtures::ExtractedBytes(bytes, card.Entry(2)));
    }
}

TEST_F(PictureRunsTest, ADriveWithAnUnreadableSectorGivesWhatSectorBySectorGives) {
    const CardImageBuilder card =
        CardImageBuilder().Add(Picture("A", 3 * 1024 * 512 + 100, 1)).Add(Picture("B", 900, 2));
    const QString path = Write(card.Build());
    const FixtureEntry a = card.Entry(1);
    const int64_t inA = a.startSector + 1 + 2500;  // in read numbering, inside A's first run
    const struct {
        const char* name;
        int64_t bad;
        BadSectorRead mode;
    } cases[] = {{"none", 0, BadSectorRead::Error},
                 {"error", inA, BadSectorRead::Error},
                 {"short read", inA, BadSectorRead::ShortRead},
                 {"last sector of A", a.endSector + 1, BadSectorRead::Error}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        for (int32_t n : {1, 2}) {
            SCOPED_TRACE(n);
            FailingSectorReader bySector(kSectorSize, c.bad, c.mode);
            FailingSectorReader inRuns(kReadAheadBytes, c.bad, c.mode);
            const CountingSink expected = FromDrive(bySector, path, n);
            const CountingSink got = FromDrive(inRuns, path, n);
            EXPECT_TRUE(got.out.bytes == expected.out.bytes);
            FailingSectorReader heldInRuns(kReadAheadBytes, c.bad, c.mode);
            const PictureBytes held = HeldFromDrive(heldInRuns, path, n);
            EXPECT_TRUE(held.bytes == expected.out.bytes);
            EXPECT_EQ(held.problems.size(), expected.out.problems.size());
            ASSERT_EQ(got.out.problems.size(), expected.out.problems.size());
            for (size_t i = 0; i < got.out.problems.size(); ++i) {
                EXPECT_EQ(got.out.problems[i].first, expected.out.problems[i].first);
                EXPECT_EQ(got.out.problems[i].last, expected.out.problems[i].last);
                EXPECT_EQ(got.out.problems[i].kind, expected.out.problems[i].kind);
            }
            const bool hit = n == 1 && c.bad != 0;
            EXPECT_EQ(expected.out.problems.size(), hit ? 1u : 0u);
            if (!hit) {
                EXPECT_EQ(got.runs.size(), 1u);
                EXPECT_LE(inRuns.reads, 4);  // the Master-TOC, the entry, the run
            }
        }
    }
}

}  // namespace
}  // namespace gpscard::testing
