// A picture that lies wholly inside the card is read in runs of many sectors
// and handed on whole; what comes out, problems included, is what reading
// sector by sector gives.
#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include "card/card_reader.h"
#include "fixtures/card_image_builder.h"
#include "support/failing_sector_reader.h"

namespace gpscard::testing {
namespace {

using fixtures::CardImageBuilder;
using fixtures::FixtureEntry;

// Notes how the copy reached the sink.
class CountingSink : public PictureSink {
public:
    PictureBytes out;
    int begun = 0;
    std::vector<int64_t> runs;  // sectors of each read in one go
    int writes = 0;

    void BeginSector() override { ++begun; }
    void EndSector(int64_t sectors) override { runs.push_back(sectors); }
    void Write(const uint8_t* data, size_t size) override {
        ++writes;
        out.bytes.append(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    }
    void Problem(const PictureProblem& problem) override { out.problems.push_back(problem); }
};

FixtureEntry Picture(const QByteArray& file, qsizetype bytes, int seed) {
    FixtureEntry e;
    e.folder = "BILDER";
    e.file = file;
    QByteArray content(bytes, '\0');
    for (qsizetype i = 0; i < bytes; ++i)
        content[i] = static_cast<char>((i * 3 + i / 512 * 17 + seed) & 0xFF);
    e.content = content;
    return e;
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
            reader->ReadPicture(reader->ReadEntry(n), sink);
        }
        device.EndSession();
        return sink;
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
        reader->ReadPicture(reader->ReadEntry(c.n), sink);
        EXPECT_TRUE(sink.out.problems.empty());
        EXPECT_TRUE(sink.out.bytes == fixtures::ExtractedBytes(bytes, card.Entry(c.n)));
        EXPECT_EQ(sink.runs, c.runs);
        EXPECT_EQ(sink.writes, static_cast<int>(c.runs.size()));
        EXPECT_EQ(sink.begun, static_cast<int>(c.runs.size()));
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
            ASSERT_EQ(got.out.problems.size(), expected.out.problems.size());
            for (size_t i = 0; i < got.out.problems.size(); ++i) {
                EXPECT_EQ(got.out.problems[i].first, expected.out.problems[i].first);
                EXPECT_EQ(got.out.problems[i].line, expected.out.problems[i].line);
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
