// Reading a card without the window: Master-TOC, entries, pictures, loops.

#include "card/card_reader.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include "card/source_end.h"
#include "fixtures/card_image_builder.h"
#include "platform/core/platform_error.h"
#include "support/failing_sector_reader.h"

namespace gpscard {
namespace {

using fixtures::CardImageBuilder;
using fixtures::FixtureEntry;

// The hour of 13 set here is what the Master-TOC test looks for in the entries it reads back.
FixtureEntry Picture(const QByteArray& file, int64_t length, char fill) {
    return fixtures::NamedEntry("BILDER", file)
        .Time(13, 0)
        .Position(52.5f, 0)
        .Content(QByteArray(static_cast<qsizetype>(length), fill));
}

// Every Open writes a new numbered file into the test's own temporary directory, so one test can
// hold several readers without one overwriting another's image. Readers are locals of the test
// body and are gone before the directory is removed.
class CardReaderTest : public ::testing::Test {
protected:
    std::unique_ptr<CardReader> Open(const CardImageBuilder& card) {
        const QString path = dir.filePath(QStringLiteral("card%1.img").arg(++files_));
        // A failed write is only noted and does not end the helper, since ASSERT macros need a
        // function that returns void.
        EXPECT_TRUE(card.WriteTo(path));
        return CardReader::OpenImage(path);
    }
    // Takes bytes as they are, for images that end inside a sector or hold nothing.
    std::unique_ptr<CardReader> Open(const QByteArray& bytes) {
        const QString path = dir.filePath(QStringLiteral("raw%1.img").arg(++files_));
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        // Closing flushes what QFile still buffers, so the reader opened next finds the file at
        // its full length.
        file.close();
        return CardReader::OpenImage(path);
    }

    QTemporaryDir dir;
    // Lives in the fixture so that it outlasts the readers opened through it in a test body.
    RawDeviceReader device;

private:
    int files_ = 0;
};

TEST_F(CardReaderTest, ReadsTheMasterTocAndEntries) {
    CardImageBuilder card;
    card.Label("LOGGER");
    // Lengths of 100 to 1000 bytes end at ten different places within a sector, so an
    // EndSegmentBytes taken from the wrong record shows up.
    for (int i = 1; i <= 10; ++i) card.Add(Picture("P" + QByteArray::number(i), 100 * i, 'a'));
    const auto reader = Open(card);
    const MasterToc toc = reader->ReadMasterToc();
    EXPECT_EQ(toc.VolumeLabel, fixtures::EncodeText16("LOGGER"));
    EXPECT_EQ(toc.EntryCount, 10);
    // 1 and 8 are the first and last slots of sector 3; 9 and 10 lie in sector 4. This covers both
    // ends of a TOC sector and the step to the next.
    for (int n : {1, 8, 9, 10}) {
        const TocEntry entry = reader->ReadEntry(n);
        const FixtureEntry stored = card.Entry(n);
        EXPECT_EQ(entry.FileName, stored.file) << n;
        EXPECT_EQ(entry.StartSector, stored.startSector) << n;
        EXPECT_EQ(entry.EndSegmentBytes, stored.endSegmentBytes) << n;
        EXPECT_EQ(entry.Hour, 13) << n;  // stored, not converted
    }
    // A negative number names no slot, and the read answers with an empty entry instead of an
    // error.
    EXPECT_TRUE(reader->ReadEntry(-1).FolderName.isEmpty());
}

TEST_F(CardReaderTest, AMasterTocPastTheEndDecodesWhatTheImageHolds) {
    // 18 bytes of sector 2: the label and half of VolumeSize; zeros after.
    const MasterToc partial = Open(QByteArray(512 + 18, '\x55'))->ReadMasterToc();
    EXPECT_EQ(partial.VolumeLabel, QByteArray(16, '\x55'));
    // Only the two low bytes of VolumeSize lie inside the image; the upper two count as zero,
    // which gives 0x00005555.
    EXPECT_EQ(partial.VolumeSize, 0x5555);
    EXPECT_EQ(partial.EntryCount, 0);
    // An image without a single byte still decodes, with a label of 16 zeros rather than an empty
    // one.
    const MasterToc none = Open(QByteArray())->ReadMasterToc();
    EXPECT_EQ(none.VolumeLabel, QByteArray(16, 0));
    EXPECT_EQ(none.UsedBytes, 0);
}

// With `all` set, the range is 1 to the count and from/to are ignored. Otherwise both ends are cut
// to the count, so 12..20 of 10 entries becomes 10..10 and still reads the last entry. A count of
// 0 with `all` gives 1..0, an empty range.
TEST(CardReaderRules, EntryRangeIsLimitedToTheCount) {
    const struct {
        int32_t count;
        bool all;
        int32_t from, to;
        int32_t first, last;
    } cases[] = {
        {10, true, 5, 6, 1, 10},   {10, false, 2, 3, 2, 3},   {10, false, 12, 20, 10, 10},
        {10, false, 4, 99, 4, 10}, {-5, false, 1, 3, -5, -5}, {0, true, 2, 3, 1, 0},
    };
    for (const auto& c : cases) {
        const EntryRange range = LimitEntryRange(c.count, c.all, c.from, c.to);
        EXPECT_EQ(range.first, c.first) << c.count << " " << c.from << ".." << c.to;
        EXPECT_EQ(range.last, c.last) << c.count << " " << c.from << ".." << c.to;
    }
    // INT32_MIN minus 1 lies one below the 32-bit range; the expected value is what wrapping
    // around gives.
    EXPECT_EQ((EntryRange{1, INT32_MIN}).Span(), INT32_MAX);
}

TEST(CardReaderRules, PictureExtentPassesThroughThirtyTwoBits) {
    TocEntry entry;
    entry.StartSector = 9;
    entry.EndSector = 11;
    entry.EndSegmentBytes = 300;
    // Stored sector numbers are one lower than those used for reading, so 9 to 11 becomes 10 to
    // 12. The last byte's index is EndSegmentBytes less 2: 300 gives 298, which LastSectorBytes
    // turns into 299 bytes.
    const PictureExtent extent = PictureExtentOf(entry);
    EXPECT_EQ(extent.firstSector, 10);
    EXPECT_EQ(extent.lastSector, 12);
    EXPECT_EQ(extent.lastByteIndex, 298);

    const struct {
        // Lambdas without captures convert to plain function pointers, so each row can carry its
        // own change to the entry.
        void (*change)(TocEntry&);
        const char* text;
    } cases[] = {{[](TocEntry& e) { e.EndSector = INT32_MAX; }, "2147483648"},
                 {[](TocEntry& e) { e.EndSegmentBytes = INT32_MIN; }, "-2147483650"}};
    // INT32_MAX + 1 and INT32_MIN - 2 do not fit 32 bits. The error has to name the value as
    // computed, 2147483648 or -2147483650, not a wrapped one.
    for (const auto& c : cases) {
        TocEntry bad = entry;
        c.change(bad);
        try {
            PictureExtentOf(bad);
            ADD_FAILURE() << "no error for " << c.text;
        } catch (const PlatformError& e) {
            EXPECT_EQ(e.message(), IntegerError(QString::fromLatin1(c.text)).message());
        }
    }
}

// 1024 bytes end on a sector border, while 1300 leave 276 in a third sector. In the truncated
// cases the image stops where the file does, so its last sector is incomplete, yet that must not
// be reported as a problem.
TEST_F(CardReaderTest, PictureBytesAreTheFile) {
    const struct {
        const char* name;
        int64_t length;
        bool truncate;
    } cases[] = {
        {"whole sectors", 1024, false},
        {"short last sector", 1300, false},
        {"image ends with the file", 1300, true},
        {"one byte", 1, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CardImageBuilder card;
        card.Add(Picture("A", c.length, 'x')).TruncateToUsed(c.truncate);
        const auto reader = Open(card);
        const PictureBytes picture = reader->ReadPicture(reader->ReadEntry(1));
        EXPECT_EQ(picture.bytes, *card.Entry(1).content);
        EXPECT_TRUE(picture.problems.empty());
    }
}

TEST_F(CardReaderTest, SectorsPastTheImageAreReportedAndLeftOut) {
    FixtureEntry far = Picture("F", 0, 0);
    // Without content the entry is only a claim on the sectors set by hand below, which may then
    // reach past the image.
    far.content.reset();
    far.startSector = 3;  // read sectors 4..9 of an image of 5 sectors
    far.endSector = 8;
    far.endSegmentBytes = 101;
    const auto reader = Open(CardImageBuilder().Add(far).MinimumSectors(5).FillByte('f'));
    const PictureBytes picture = reader->ReadPicture(reader->ReadEntry(1));

    // The first sector past the end is tried and reported as unreadable, and zeros stand in for
    // it. The rest, 7 to 9, is reported as one range and adds no bytes, so three sectors come out
    // of the six named.
    ASSERT_EQ(picture.problems.size(), 2u);
    EXPECT_EQ(picture.problems[0].kind, CopyProblem::Kind::Unreadable);
    EXPECT_EQ(picture.problems[0].first, 6);
    EXPECT_EQ(picture.problems[0].last, 6);
    EXPECT_EQ(picture.problems[1].kind, CopyProblem::Kind::Outside);
    EXPECT_EQ(picture.problems[1].first, 7);
    EXPECT_EQ(picture.problems[1].last, 9);
    // Sectors 4 and 5 as the image holds them, sector 6 as zeros.
    EXPECT_EQ(picture.bytes.size(), 3 * 512);
    EXPECT_EQ(picture.bytes.right(512), QByteArray(512, 0));
    // Byte 1023 is the last byte of sector 5, the last sector the image holds.
    EXPECT_EQ(picture.bytes.at(1023), 'f');
}

TEST_F(CardReaderTest, EntryLoopStopsAfterTheFirstEntryPastTheEnd) {
    CardImageBuilder card;
    for (int i = 1; i <= 3; ++i) card.Add(Picture("E" + QByteArray::number(i), 10, 'e'));
    // The count claims far more entries than the image has sectors for, so only the end of the
    // image can stop the loop.
    card.EntryCount(1000);
    const QByteArray image = card.Build().left(3 * 512);  // entries 1..8 only
    const struct {
        int32_t first, last;
        int visited;
        // Set only when entries were left unvisited. 1..1000 stops at 9; 2..9 also reads entry 9
        // past the end, but that was the last one asked for, so it stays empty.
        std::optional<int64_t> stoppedAt;
    } cases[] = {{1, 1000, 9, 9}, {2, 9, 8, std::nullopt}, {1, 3, 3, std::nullopt}, {5, 4, 0, {}}};
    const auto reader = Open(image);
    for (const auto& c : cases) {
        std::vector<int32_t> seen;
        const EntriesRead read =
            reader->ReadEntries(c.first, c.last, [&](int32_t n, const TocEntry& entry, bool came) {
                seen.push_back(n);
                // Entry 9 would begin at byte 1536, just where the image ends. It is still handed
                // over, once, with `came` false and its fields blank.
                EXPECT_EQ(came, n <= 8) << n;
                if (n > 8) {
                    EXPECT_TRUE(entry.FileName.isEmpty());
                }
            });
        EXPECT_EQ(static_cast<int>(seen.size()), c.visited) << c.first << ".." << c.last;
        // The range 5..4 visits nothing, and front() on an empty vector is undefined.
        if (!seen.empty()) {
            EXPECT_EQ(seen.front(), c.first);
        }
        EXPECT_EQ(read.stoppedAt, c.stoppedAt);
    }
}

TEST_F(CardReaderTest, OpenTellsDrivesFromImages) {
    const QString path = dir.filePath(QStringLiteral("card.img"));
    ASSERT_TRUE(CardImageBuilder().Label("BILD").WriteTo(path));
    EXPECT_FALSE(CardReader::Open(path, device)->Source().IsDrive());
    EXPECT_TRUE(CardReader::Open(QStringLiteral("/dev/null"), device)->Source().IsDrive());
    // OpenDrive does not ask what the path is: an ordinary file is read through the device and
    // gives the same label.
    EXPECT_EQ(CardReader::OpenDrive(device, path)->ReadMasterToc().VolumeLabel,
              fixtures::EncodeText16("BILD"));
    try {
        CardReader::Open(dir.filePath(QStringLiteral("missing.img")), device);
        ADD_FAILURE() << "a missing image opened";
    } catch (const PlatformError& error) {
        EXPECT_EQ(error.message(), FileOpenError(dir.filePath("missing.img")).message());
    }
}

TEST_F(CardReaderTest, TellsWhetherAnEntryRecordCame) {
    CardImageBuilder card;
    for (int i = 1; i <= 10; ++i) card.Add(Picture("P" + QByteArray::number(i), 600, 'a'));
    const QByteArray bytes = card.Build();
    const EntryLocation nine = LocateEntry(9);
    // Sectors count from 1, so sector 4 begins at 3 * 512 = 1536. A record takes 64 bytes: an
    // image of 1600 bytes holds entry 9 whole, one of 1546 does not.
    const int64_t nineSector = (int64_t{nine.sector} - 1) * kSectorSize;
    const struct {
        const char* name;
        int64_t imageBytes;  // 0: read as a drive whose sector of entry 9 fails
        bool came;
    } cases[] = {{"whole image", bytes.size(), true},
                 {"image ending after the record", nineSector + SlotOffset(nine.slot) + 64, true},
                 {"image ending inside the record", nineSector + SlotOffset(nine.slot) + 10, false},
                 {"drive, the record's sector unreadable", 0, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Starts as the opposite of what is expected, so a call that never sets the flag fails the
        // test.
        bool came = !c.came;
        if (c.imageBytes > 0) {
            const auto reader = Open(bytes.left(c.imageBytes));
            const TocEntry entry = ReadTocEntry(reader->Source(), 9, &came);
            if (c.came) {
                EXPECT_EQ(entry.FileName, QByteArray("P9"));
            }
        } else {
            const QString path = dir.filePath(QStringLiteral("drive.img"));
            ASSERT_TRUE(card.WriteTo(path));
            testing::FailingSectorReader failing(kSectorSize, nine.sector,
                                                 testing::BadSectorRead::Error);
            failing.BeginSession();
            {
                const auto reader = CardReader::OpenDrive(failing, path);
                ReadTocEntry(reader->Source(), 9, &came);
            }
            failing.EndSession();
        }
        EXPECT_EQ(came, c.came);
    }
}

}  // namespace
}  // namespace gpscard
