// The test of a card's structure at its edges: one step inside passes, one
// step outside fails with the test it failed.
#include <gtest/gtest.h>
#include <QTemporaryDir>

#include "card/card_reader.h"
#include "card/card_structure.h"
#include "fixtures/card_image_builder.h"
#include "support/faulty_sector_source.h"

namespace gpscard {
namespace {

using fixtures::CardImageBuilder;
using fixtures::FixtureEntry;

FixtureEntry Picture(int bytes) {
    return fixtures::NamedEntry("BILDER", "IMG").Content(QByteArray(bytes, 'p'));
}

// Names a sector range without giving any content, so a case can ask for ranges no real file has,
// such as 8 to 7 or -1 to 5.
FixtureEntry Sectors(int32_t start, int32_t end) {
    return fixtures::NamedEntry("BILDER", "SET").Sectors(start, end, 100);
}

// Three pictures: TOC sector 3, files in stored sectors 3 to 8, 9 sectors.
CardImageBuilder Card() {
    // 1000 bytes take two sectors, 512 and 488, so three files fill six. The builder is returned
    // unbuilt so that a case can override single header fields first.
    CardImageBuilder card;
    card.Add(Picture(1000)).Add(Picture(1000)).Add(Picture(1000));
    return card;
}

struct Judged {
    CardFault fault;
    int64_t cardBytes;
};

// Takes the image through a real file and returns plain values only. The source is declared after
// the directory, so it is closed before the directory is deleted.
Judged Judge(const QByteArray& image) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("card.img"));
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly) && file.write(image) == image.size());
    file.close();
    const auto source = ImageSectorSource::Open(path);
    EXPECT_NE(source, nullptr);
    const MasterToc toc = ReadMasterToc(*source);
    return {JudgeCardStructure(toc, *source).fault, CardBytesByStructure(toc, *source)};
}

TEST(CardStructureTest, EachTestPassesAtItsEdgeAndFailsOneStepPast) {
    const int64_t size = Card().Build().size();
    // The edges below rest on these nine sectors: a TOC ending in sector 9 passes, one ending in
    // 10 lies outside.
    ASSERT_EQ(size, 9 * 512);
    // A TOC from sector 3 to 4 has 2 * 8 = 16 slots, so 16 entries pass and 17 fail. One
    // implausible record in four is tolerated, two are not. A file ending in stored sector 40000
    // is plausible once the card's size is 40001 sectors, even though the image is far shorter.
    // Sizes count without a sign, so INT32_MIN is a large size and not a missing one.
    const struct {
        const char* name;
        QByteArray image;
        CardFault fault;
    } cases[] = {
        {"a card", Card().Build(), CardFault::None},
        {"a size with its top bit set", Card().VolumeSize(INT32_MIN).Build(), CardFault::None},
        {"no size", Card().VolumeSize(0).Build(), CardFault::NoSize},
        {"no bytes in use", Card().UsedBytes(0).Build(), CardFault::NoUsedBytes},
        {"no entries", Card().EntryCount(0).Build(), CardFault::NoEntries},
        {"entries below 0", Card().EntryCount(-3).Build(), CardFault::NoEntries},
        {"TOC from sector 0", Card().TocBegin(0).Build(), CardFault::TocOutOfOrder},
        {"TOC ending before it begins", Card().TocBegin(4).TocEnd(3).Build(),
         CardFault::TocOutOfOrder},
        {"TOC ending in the last sector", Card().TocEnd(9).EntryCount(3).Build(), CardFault::None},
        {"TOC ending past the source", Card().TocEnd(10).Build(), CardFault::TocOutside},
        {"as many entries as the TOC holds", Card().TocEnd(4).EntryCount(16).Build(),
         CardFault::None},
        {"one entry more", Card().TocEnd(4).EntryCount(17).Build(), CardFault::TooManyEntries},
        {"three of four records a card's", Card().Add(Sectors(0, 40000)).Build(), CardFault::None},
        {"a file ending inside the card's size past the source",
         Card().Add(Sectors(0, 40000)).VolumeSize(40001 * 512).Build(), CardFault::None},
        {"two of four records out of order",
         CardImageBuilder()
             .Add(Picture(10))
             .Add(Picture(10))
             .Add(Sectors(8, 7))
             .Add(Sectors(-1, 5))
             .Build(),
         CardFault::BadRecords},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Judge(c.image).fault, c.fault);
    }
}

// What the card takes: its used bytes and its last file, each when it fits
// the card's size, counted without a sign.
// A TOC sector that fails, as on a dying card where each failure may take
// seconds, is read once however many of its records are judged; its records
// are judged as a sector of zeros would be.
TEST(CardStructureTest, AFailingTocSectorIsReadOnce) {
    const QByteArray image = Card().Build();
    QByteArray zeroed = image;
    // Sector 3 begins at byte 2 * 512. This copy is the yardstick for how the records of a failed
    // sector should be judged.
    zeroed.replace(2 * kSectorSize, kSectorSize, QByteArray(kSectorSize, '\0'));
    for (const bool drive : {true, false}) {
        SCOPED_TRACE(drive);
        testing::FaultySectorSource source(image, drive);
        testing::FaultySectorSource zeros(zeroed, drive);
        const MasterToc toc = ReadMasterToc(source);
        // Set after the Master-TOC was read, so the counts below belong to the judging alone.
        source.Fail(3);
        const CardStructure judged = JudgeCardStructure(toc, source);
        const CardStructure asZeros = JudgeCardStructure(toc, zeros);
        // All three records lie in sector 3, so a read for each record would show as 3 here. The
        // failure has to be remembered as well as a success would be.
        EXPECT_EQ(source.readsOf[3], 1);
        EXPECT_EQ(source.failedReads, 1);
        EXPECT_EQ(judged.fault, asZeros.fault);
        EXPECT_EQ(judged.judged, asZeros.judged);
        EXPECT_EQ(judged.plausible, asZeros.plausible);
    }
}

// The result is the larger of the used bytes and the last file's end, leaving out whichever
// exceeds the card's size. The third file ends in stored sector 8, after 8 * 512 bytes plus 488,
// or 4584. Used bytes of 100000 count against a size of 200000 but not against 5000. Without a
// sign, INT32_MIN is 2147483648 and fits a size of -1, which reads as 4294967295.
TEST(CardStructureTest, TheCardsBytesCountOnlyWhatFitsItsSize) {
    const struct {
        const char* name;
        QByteArray image;
        int64_t cardBytes;
    } cases[] = {
        {"a card: its last file's end", Card().Build(), 8 * 512 + 488},
        {"used bytes above the size", Card().UsedBytes(100000).VolumeSize(5000).Build(),
         8 * 512 + 488},
        {"used bytes within the size", Card().UsedBytes(100000).VolumeSize(200000).Build(), 100000},
        {"a last file past the size", Card().Add(Sectors(0, 40000)).Build(), 8 * 512 + 488},
        {"sizes with the top bit set", Card().VolumeSize(-1).UsedBytes(INT32_MIN).Build(),
         int64_t{1} << 31},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Judge(c.image).cardBytes, c.cardBytes);
    }
}

}  // namespace
}  // namespace gpscard
