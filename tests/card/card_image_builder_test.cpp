/*
 * Checks the images that the fixture builder makes, both against written-out byte offsets and by
 * decoding them with the layout code. A test adds entries and settings to a builder, calls Build
 * for the bytes and reads sectors back through SectorAt. Two numberings meet here: SectorAt counts
 * sectors from 1, while the numbers stored in an entry count from 0, so stored sector 3 is read as
 * sector 4. The Master-TOC lies in sector 2, and the entries follow from sector 3, eight to a
 * sector.
 */
#include "fixtures/card_image_builder.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>
#include <limits>

#include "card/card_layout.h"
#include "fixtures/numbered_entries.h"

namespace gpscard::fixtures {
namespace {

// Sector 3 starts at byte (3 - 1) * 512 = 1024. The pointer borrows the image's buffer, so it
// holds only while that array lives unchanged, and nothing checks the bounds.
const uint8_t* SectorAt(const QByteArray& image, int32_t sectorFromOne) {
    return reinterpret_cast<const uint8_t*>(image.constData()) + (sectorFromOne - 1) * 512;
}

// A numbered entry with bytes the encoder must store as they are: a CP1252
// letter, a date byte over 127, a negative real and a negative count.
FixtureEntry EdgeEntry(int n) {
    FixtureEntry e = NumberedEntry(n);
    e.file = QByteArray("IMG\xE4") + QByteArray::number(n) + ".JPG";
    e.date[2] = static_cast<uint8_t>(200 + n);
    e.east = -e.east;
    e.endSegmentBytes = -n;
    return e;
}

// Reals are compared exactly: widening the wanted float to double loses nothing, so the decoder
// must deliver the stored single unrounded. n only labels failures.
void ExpectDecodesAs(const TocEntry& got, const FixtureEntry& want, int n) {
    SCOPED_TRACE("entry " + std::to_string(n));
    EXPECT_EQ(got.FolderName, want.folder);
    EXPECT_EQ(got.FileName, want.file);
    for (size_t i = 0; i < 3; ++i) EXPECT_EQ(got.DateBytes[i], want.date[i]);
    EXPECT_EQ(got.Hour, want.hour);
    EXPECT_EQ(got.Minute, want.minute);
    EXPECT_EQ(got.Second, want.second);
    EXPECT_EQ(got.North, static_cast<double>(want.north));
    EXPECT_EQ(got.East, static_cast<double>(want.east));
    EXPECT_EQ(got.Altitude, static_cast<double>(want.altitude));
    EXPECT_EQ(got.StartSector, want.startSector);
    EXPECT_EQ(got.EndSector, want.endSector);
    EXPECT_EQ(got.EndSegmentBytes, want.endSegmentBytes);
}

// Seventeen is the smallest number that fills two TOC sectors and begins a third.
CardImageBuilder SeventeenEntries(uint8_t fill) {
    CardImageBuilder builder;
    builder.FillByte(fill);
    for (int n = 1; n <= 17; ++n) builder.Add(EdgeEntry(n));
    return builder;
}

TEST(CardImageBuilder, EntriesLieWhereTheLayoutSays) {
    const struct {
        int n;
        int32_t sector;  // from 1
        int firstByte;
        int slot;
    } cases[] = {
        {1, 3, 0, 1},   {2, 3, 63, 2},   {8, 3, 447, 8}, {9, 4, 0, 1},
        {10, 4, 63, 2}, {16, 4, 447, 8}, {17, 5, 0, 1},
    };
    // The table's offsets are written out, so the builder and LocateEntry are each held against
    // fixed numbers. Entry 10 is the second in sector 4 and starts at byte 3 * 512 + 63 = 1599.
    const QByteArray image = SeventeenEntries(0xFF).Build();
    ASSERT_EQ(image.size(), 5 * 512);
    for (const auto& c : cases) {
        const QByteArray record = image.mid((c.sector - 1) * 512 + c.firstByte, 62);
        EXPECT_EQ(record, EncodeEntryRecord(EdgeEntry(c.n))) << "entry " << c.n;
        const EntryLocation at = LocateEntry(c.n);
        EXPECT_EQ(at.sector, c.sector);
        EXPECT_EQ(at.slot, c.slot);
        ExpectDecodesAs(DecodeTocEntry(SectorAt(image, at.sector), at.slot), EdgeEntry(c.n), c.n);
    }
}

// A record takes 62 bytes: slot 1 ends at byte 61 and leaves 62 over, slot 2 covers 63 to 124 and
// leaves 125 and 126, and slot 8 leaves 509 to 511. The decoded entries must not depend on those
// bytes.
TEST(CardImageBuilder, BytesBetweenSlotsNeverLeakIntoEntries) {
    const QByteArray zeros = SeventeenEntries(0x00).Build();
    const QByteArray ones = SeventeenEntries(0xFF).Build();
    // The gaps really hold the fill byte, so the comparison below means something.
    const int gaps[] = {62,  125, 126, 189, 190, 253, 254, 317,
                        318, 381, 382, 445, 446, 509, 510, 511};
    for (int32_t sector : {3, 4})
        for (int offset : gaps)
            ASSERT_EQ(static_cast<uint8_t>(ones[(sector - 1) * 512 + offset]), 0xFF)
                << "sector " << sector << " byte " << offset;
    for (int n = 1; n <= 17; ++n) {
        const EntryLocation at = LocateEntry(n);
        ExpectDecodesAs(DecodeTocEntry(SectorAt(ones, at.sector), at.slot), EdgeEntry(n), n);
        ExpectDecodesAs(DecodeTocEntry(SectorAt(zeros, at.sector), at.slot), EdgeEntry(n), n);
    }
}

TEST(CardImageBuilder, MasterTocDefaultsFollowTheLayout) {
    CardImageBuilder builder;
    builder.Label("CARD");
    for (int n = 1; n <= 9; ++n) {
        FixtureEntry e;
        // INIT stands between BILDER entries, so a folder count of 2 means different names;
        // counting runs of equal names would give 3.
        e.folder = n == 5 ? "INIT" : "BILDER";
        e.content = QByteArray(100 * n, static_cast<char>(n));
        builder.Add(e);
    }
    const QByteArray image = builder.Build();
    const MasterToc toc = DecodeMasterToc(SectorAt(image, 2));
    const FixtureEntry last = builder.Entry(9);
    EXPECT_EQ(toc.VolumeLabel, QByteArray("CARD") + QByteArray(12, '\0'));
    EXPECT_EQ(toc.VolumeSize, image.size());
    // Entry 9 has 900 bytes and follows 11 data sectors, so it starts at stored sector 15 and ends
    // in 16 with 388 bytes there, stored as 389. That makes 16 * 512 + 389 - 1 = 8580 used bytes
    // in an image of 17 * 512 = 8704.
    EXPECT_EQ(toc.UsedBytes, last.endSector * 512 + last.endSegmentBytes - 1);
    EXPECT_EQ(toc.EntryCount, 9);
    EXPECT_EQ(toc.FolderCount, 2);
    EXPECT_EQ(toc.TocBegin, 3);
    EXPECT_EQ(toc.TocEnd, 4);
    EXPECT_EQ(builder.LastTocSector(), 4);
}

TEST(CardImageBuilder, MasterTocValuesCanBeSet) {
    CardImageBuilder builder;
    // Set values win over derived ones even where they contradict the card, such as 12 entries
    // with one added. The label needs its explicit length, or it would end at the zero after AB.
    builder.Label(QByteArray("AB\0CD", 5))
        .VolumeSize(std::numeric_limits<int32_t>::min())
        .UsedBytes(-1)
        .EntryCount(12)
        .FolderCount(7)
        .TocBegin(30)
        .TocEnd(40)
        .Add(EdgeEntry(1));
    const MasterToc toc = DecodeMasterToc(SectorAt(builder.Build(), 2));
    EXPECT_EQ(toc.VolumeLabel, QByteArray("AB\0CD", 5) + QByteArray(11, '\0'));
    EXPECT_EQ(toc.VolumeSize, std::numeric_limits<int32_t>::min());
    EXPECT_EQ(toc.UsedBytes, -1);
    EXPECT_EQ(toc.EntryCount, 12);
    EXPECT_EQ(toc.FolderCount, 7);
    EXPECT_EQ(toc.TocBegin, 30);
    EXPECT_EQ(toc.TocEnd, 40);
}

TEST(CardImageBuilder, ContentSectorsFollowTheLength) {
    const struct {
        int64_t length;
        int32_t endSector, endSegmentBytes;  // for start sector 10
    } cases[] = {
        {0, 10, 1},   {1, 10, 2},      {511, 10, 512},  {512, 10, 513},
        {513, 11, 2}, {1024, 11, 513}, {1500, 12, 477},
    };
    // The byte count of the last sector is stored plus one: 1500 bytes from sector 10 leave 476
    // for sector 12, stored as 477. A full last sector gives 513 without moving on to the next,
    // and an empty file still takes one sector.
    for (const auto& c : cases) {
        FixtureEntry e;
        SetContentSectors(e, 10, c.length);
        EXPECT_EQ(e.startSector, 10) << "length " << c.length;
        EXPECT_EQ(e.endSector, c.endSector) << "length " << c.length;
        EXPECT_EQ(e.endSegmentBytes, c.endSegmentBytes) << "length " << c.length;
    }
}

QByteArray Pattern(int length, int seed) {
    QByteArray bytes(length, '\0');
    for (int i = 0; i < length; ++i) bytes[i] = static_cast<char>((i * 7 + seed) & 0xFF);
    return bytes;
}

TEST(CardImageBuilder, ContentIsPlacedAfterTheTocAndExtractsExactly) {
    // Six entries need only sector 3 for the TOC. By the rule of SetContentSectors the files then
    // take stored sectors 3 to 5, 6, 7, 8 and 9 to 10. The 513 bytes come last so that just one
    // byte lies in the final sector.
    const int lengths[] = {1500, 0, 512, 1, 513};
    CardImageBuilder builder;
    builder.FillByte(0xEE);
    for (int i = 0; i < 5; ++i) {
        FixtureEntry e;
        e.folder = "BILDER";
        e.content = Pattern(lengths[i], i);
        builder.Add(e);
    }
    builder.Add(EdgeEntry(6));  // raw numbers, no content

    const QByteArray image = builder.Build();
    int32_t expectedStart = 3;  // stored numbering: read sector 4, the first after the TOC
    for (int n = 1; n <= 5; ++n) {
        const FixtureEntry placed = builder.Entry(n);
        EXPECT_EQ(placed.startSector, expectedStart) << "entry " << n;
        EXPECT_EQ(ExtractedBytes(image, placed), Pattern(lengths[n - 1], n - 1)) << "entry " << n;
        const TocEntry stored = DecodeTocEntry(SectorAt(image, 3), n);
        EXPECT_EQ(stored.StartSector, placed.startSector);
        EXPECT_EQ(stored.EndSector, placed.endSector);
        EXPECT_EQ(stored.EndSegmentBytes, placed.endSegmentBytes);
        expectedStart = placed.endSector + 1;
    }
    EXPECT_EQ(builder.Entry(6).startSector, EdgeEntry(6).startSector);
    EXPECT_EQ(DecodeTocEntry(SectorAt(image, 3), 6).EndSegmentBytes, -6);
    // The image ends with the last file's last sector, whose tail keeps the fill byte.
    EXPECT_EQ(image.size(), expectedStart * 512);
    EXPECT_EQ(image.right(511), QByteArray(511, '\xEE'));
}

TEST(CardImageBuilder, TruncatedImageEndsAtTheLastUsedByte) {
    CardImageBuilder builder;
    FixtureEntry e;
    e.content = Pattern(700, 3);
    builder.Add(e).TruncateToUsed();
    const QByteArray image = builder.Build();
    const FixtureEntry placed = builder.Entry(1);
    // 700 bytes fill stored sector 3 and 188 bytes of sector 4, so both sums give 2236.
    EXPECT_EQ(image.size(), placed.endSector * 512 + placed.endSegmentBytes - 1);
    EXPECT_EQ(image.size(), 3 * 512 + 700);
    EXPECT_EQ(ExtractedBytes(image, placed), e.content);
    EXPECT_EQ(DecodeMasterToc(SectorAt(image, 2)).VolumeSize, image.size());
}

TEST(CardImageBuilder, FirstDataSectorMovesTheFiles) {
    CardImageBuilder builder;
    FixtureEntry e;
    e.content = Pattern(600, 1);
    builder.FirstDataSector(99).Add(e);
    const QByteArray image = builder.Build();
    EXPECT_EQ(builder.Entry(1).startSector, 99);
    EXPECT_EQ(builder.Entry(1).endSector, 100);
    EXPECT_EQ(image.size(), 101 * 512);
    EXPECT_EQ(image.mid(99 * 512, 600), e.content);
    EXPECT_EQ(image.mid(3 * 512, 96 * 512), QByteArray(96 * 512, '\0'));

    // Stored sector 2 is read sector 3, which holds the TOC, so files can't begin there. The
    // setter takes the number; it is Build that throws.
    CardImageBuilder inside;
    inside.FirstDataSector(2).Add(e);
    EXPECT_THROW(inside.Build(), std::invalid_argument);
}

TEST(CardImageBuilder, PutBytesOverwritesAndExtends) {
    CardImageBuilder builder;
    // Patches go over what the builder has encoded. Entry 0 lies in the last slot of sector 2,
    // behind the Master-TOC fields. XYZ crosses the end of sector 10, so the image grows to one
    // byte more than ten sectors, with zeros in the gap.
    builder.Add(EdgeEntry(1))
        .PutBytes(2 * 512 + 50, EncodeInt32LE(-5))  // entry 1's StartSector
        .PutBytes(EntryOffset(0), EncodeEntryRecord(EdgeEntry(2)))
        .PutBytes(10 * 512 - 2, "XYZ");
    const QByteArray image = builder.Build();
    EXPECT_EQ(DecodeTocEntry(SectorAt(image, 3), 1).StartSector, -5);
    ExpectDecodesAs(DecodeTocEntry(SectorAt(image, 2), 8), EdgeEntry(2), 0);
    EXPECT_EQ(image.size(), 10 * 512 + 1);
    EXPECT_EQ(image.right(3), "XYZ");
    EXPECT_EQ(image.mid(3 * 512, 512), QByteArray(512, '\0'));
}

TEST(CardImageBuilder, ExtractionPastTheImageRepeatsTheBuffer) {
    QByteArray image(2 * 512 + 10, 'a');
    image.replace(512, 512, QByteArray(512, 'b'));
    image.replace(1024, 10, QByteArray(10, 'c'));
    // Sector 2 (stored) is cut short: its tail keeps sector 1's bytes; sector 3 is gone.
    const QByteArray got = ExtractedBytes(image, 1, 3, 513);
    EXPECT_EQ(got, QByteArray(512, 'b') + QByteArray(10, 'c') + QByteArray(502, 'b') +
                       QByteArray(10, 'c') + QByteArray(502, 'b'));
    // The last argument less one is the byte count for the last sector: 1 gives none, and 9000 is
    // held to 512. An end before the start gives nothing, and a sector before the image leaves the
    // buffer at its initial zeros.
    EXPECT_EQ(ExtractedBytes(image, 0, 0, 1), QByteArray());
    EXPECT_EQ(ExtractedBytes(image, 0, 0, 9000), QByteArray(512, 'a'));
    EXPECT_EQ(ExtractedBytes(image, 2, 1, 100), QByteArray());
    EXPECT_EQ(ExtractedBytes(image, -1, 0, 3), QByteArray(512, '\0') + "aa");
}

TEST(CardImageBuilder, WriteToStoresTheImage) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    CardImageBuilder builder;
    builder.Add(EdgeEntry(4));
    const QString path = dir.filePath("card.img");
    ASSERT_TRUE(builder.WriteTo(path));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), builder.Build());
    // The missing folder is not created; the failure comes back as false.
    EXPECT_FALSE(builder.WriteTo(dir.filePath("missing/card.img")));
}

TEST(CardImageBuilder, RefusesNamesLongerThanTheField) {
    FixtureEntry e;
    e.file = QByteArray(17, 'x');
    CardImageBuilder builder;
    // The fields hold 16 bytes, and a longer name is refused at once rather than cut. Entry -1 has
    // no slot, whereas entry 0 has one.
    EXPECT_THROW(builder.Add(e), std::invalid_argument);
    EXPECT_THROW(builder.Label(QByteArray(17, 'x')), std::invalid_argument);
    EXPECT_THROW(EntryOffset(-1), std::invalid_argument);
}

}  // namespace
}  // namespace gpscard::fixtures
