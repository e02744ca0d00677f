/*
 * Pins the byte layout of a card: little-endian numbers, the Master-TOC sector, entry records, and
 * the arithmetic that leads from an entry number to a sector and slot. Tables of hand-built bytes
 * and literal results go through the decoders, so an encoder and a decoder that are wrong in the
 * same way still fail. The tests share no state; small helpers turn byte lists into the unsigned
 * pointers the decoders read.
 */
#include "card/card_layout.h"

#include <gtest/gtest.h>

#include <limits>

#include "fixtures/card_image_builder.h"
#include "platform/core/number_text.h"
#include "support/decimal_separator_guard.h"

namespace gpscard {
namespace {

using fixtures::EncodeEntryRecord;
using fixtures::EncodeFloat32LE;
using fixtures::EncodeInt32LE;
using fixtures::FixtureEntry;

// The pointer borrows from `bytes`. For a temporary, as in `Bytes(Raw(...))`, it is good only
// until the end of the full expression, so the decoder has to run there.
const uint8_t* Bytes(const QByteArray& bytes) {
    return reinterpret_cast<const uint8_t*>(bytes.constData());
}

QByteArray Raw(std::initializer_list<int> values) {
    QByteArray bytes;
    for (int v : values) bytes.append(static_cast<char>(v));
    return bytes;
}

TEST(CardLayoutDecode, Int32IsLittleEndianAndSigned) {
    const struct {
        QByteArray bytes;
        int32_t value;
    } cases[] = {
        {Raw({0x00, 0x00, 0x00, 0x80}), std::numeric_limits<int32_t>::min()},
        {Raw({0x01, 0x02, 0x00, 0x00}), 513},
        {Raw({0xFF, 0xFF, 0xFF, 0xFF}), -1},
        {Raw({0xFF, 0xFF, 0xFF, 0x7F}), std::numeric_limits<int32_t>::max()},
        {Raw({0x78, 0x56, 0x34, 0x12}), 0x12345678},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ReadInt32LE(Bytes(c.bytes)), c.value) << c.bytes.toHex().constData();
        // Holds the encoder to the same bytes in the other direction, because the Master-TOC test
        // builds its sector with it.
        EXPECT_EQ(EncodeInt32LE(c.value), c.bytes);
    }
}

// Widening a float to a double loses nothing, so exact comparison is right here. Bytes 00 00 40 42
// form 0x42400000, which is 1.5 times 2 to the 5th, or 48.
TEST(CardLayoutDecode, Float32IsWidenedExactly) {
    EXPECT_EQ(ReadFloat32LE(Bytes(Raw({0x00, 0x00, 0x40, 0x42}))), 48.0);
    EXPECT_EQ(ReadFloat32LE(Bytes(Raw({0x00, 0x00, 0x80, 0xBF}))), -1.0);
    // 48.1 as a single is not 48.1 as a double; the widened value keeps that.
    const double widened = ReadFloat32LE(Bytes(EncodeFloat32LE(48.1f)));
    EXPECT_EQ(widened, static_cast<double>(48.1f));
    EXPECT_NE(widened, 48.1);
    EXPECT_EQ(FloatToStr(widened), "48.0999984741211");
}

TEST(CardLayoutDecode, MasterTocKeepsLabelZerosAndReadsEachOffset) {
    // With 0xFF around the fields, a read that strays past the label and the six numbers gives a
    // visibly wrong value instead of a harmless zero.
    QByteArray sector(512, '\xFF');
    sector.replace(0, 16, QByteArray("CARD") + QByteArray(12, '\0'));
    const int32_t values[] = {1000000, 20000, 12, 3, 3, -7};
    for (int i = 0; i < 6; ++i) sector.replace(16 + 4 * i, 4, EncodeInt32LE(values[i]));

    const MasterToc toc = DecodeMasterToc(Bytes(sector));
    ASSERT_EQ(toc.VolumeLabel.size(), 16);
    EXPECT_EQ(toc.VolumeLabel, QByteArray("CARD") + QByteArray(12, '\0'));
    EXPECT_EQ(toc.VolumeSize, 1000000);
    EXPECT_EQ(toc.UsedBytes, 20000);
    EXPECT_EQ(toc.EntryCount, 12);
    EXPECT_EQ(toc.FolderCount, 3);
    EXPECT_EQ(toc.TocBegin, 3);
    EXPECT_EQ(toc.TocEnd, -7);
}

// A zero is skipped and does not end the name: "BI\0LDER" gives BILDER where a C string would give
// BI. Bytes such as 0x80 or 0x01 pass unchanged.
TEST(CardLayoutDecode, NamesDropZeroBytesWhereverTheyStand) {
    const struct {
        QByteArray field;  // 16 bytes
        QByteArray name;
    } cases[] = {
        {QByteArray("BI\0LDER", 7) + QByteArray(9, '\0'), "BILDER"},
        {QByteArray(16, '\0'), ""},
        {QByteArray("ABCDEFGHIJKLMNOP"), "ABCDEFGHIJKLMNOP"},
        {QByteArray("\0\0INIT\0", 7) + QByteArray(9, '\0'), "INIT"},
        {QByteArray("A\0\0B", 4) + QByteArray(12, '\0'), "AB"},
        {Raw({0x80, 0, 0xE4, 0xB0, 0xFF, 0x7F, 0x01}) + QByteArray(9, '\0'),
         Raw({0x80, 0xE4, 0xB0, 0xFF, 0x7F, 0x01})},
    };
    for (const auto& c : cases) {
        ASSERT_EQ(c.field.size(), 16);
        QByteArray sector(512, '\0');
        sector.replace(0, 16, c.field);        // folder of slot 1
        // Slot 2 begins at 63 and the file name lies 16 bytes into the record, so it fills bytes
        // 79 to 94, clear of slot 1's folder.
        sector.replace(63 + 16, 16, c.field);  // file name of slot 2
        EXPECT_EQ(DecodeTocEntry(Bytes(sector), 1).FolderName, c.name) << c.field.toHex().data();
        EXPECT_EQ(DecodeTocEntry(Bytes(sector), 2).FileName, c.name) << c.field.toHex().data();
    }
}

// From slot 2 on the offset is 64 * (slot - 1) - 1, so slot 3 gives 127. Slot 1 would come to -1
// and is 0 instead.
TEST(CardLayoutDecode, SlotOffsetsSitOneByteBeforeTheBoundary) {
    const int expected[] = {0, 63, 127, 191, 255, 319, 383, 447};
    for (int slot = 1; slot <= 8; ++slot)
        EXPECT_EQ(SlotOffset(slot), expected[slot - 1]) << "slot " << slot;
}

// The count is the last byte's index plus one, held to 0 through 512: 298 gives 299, and 512 stays
// 512. INT32_MAX shows that the addition must not overflow.
TEST(CardLayoutLastSector, BytesStayInsideTheSector) {
    const std::pair<int32_t, size_t> cases[] = {
        {std::numeric_limits<int32_t>::min(), 0},
        {-2, 0},
        {-1, 0},
        {0, 1},
        {298, 299},
        {510, 511},
        {511, 512},
        {512, 512},
        {std::numeric_limits<int32_t>::max(), 512},
    };
    for (const auto& [index, bytes] : cases) EXPECT_EQ(LastSectorBytes(index), bytes) << index;
}

// Entry 0 counts as valid and falls into slot 8 of sector 2, just before the first entry's sector.
// For n = 1000, 999 / 8 is 124 with 7 left over, which gives sector 127, slot 8.
TEST(CardLayoutLocate, FollowsTheFloatingPointFormula) {
    const struct {
        int32_t n;
        int32_t sector;
        int slot;
    } cases[] = {
        {0, 2, 8},
        {1, 3, 1},
        {2, 3, 2},
        {7, 3, 7},
        {8, 3, 8},
        {9, 4, 1},
        {10, 4, 2},
        {16, 4, 8},
        {17, 5, 1},
        {1000, 127, 8},
        {std::numeric_limits<int32_t>::max(), 268435458, 7},
        {std::numeric_limits<int32_t>::max() - 7, 268435457, 8},
    };
    for (const auto& c : cases) {
        const EntryLocation at = LocateEntry(c.n);
        EXPECT_TRUE(at.valid) << "n " << c.n;
        EXPECT_EQ(at.sector, c.sector) << "n " << c.n;
        EXPECT_EQ(at.slot, c.slot) << "n " << c.n;
    }
}

TEST(CardLayoutLocate, AgreesWithIntegerDivisionForPositiveNumbers) {
    // Starts at 1 because integer division truncates toward zero: for 0 this formula would give
    // sector 3, slot 0, not the sector 2, slot 8 expected above.
    for (int32_t n = 1; n <= 100000; ++n) {
        const EntryLocation at = LocateEntry(n);
        ASSERT_EQ(at.sector, 3 + (n - 1) / 8) << "n " << n;
        ASSERT_EQ(at.slot, (n - 1) % 8 + 1) << "n " << n;
    }
}

TEST(CardLayoutLocate, NegativeNumbersNameNoSlot) {
    for (int32_t n : {-1, -7, -8, -9, std::numeric_limits<int32_t>::min()})
        EXPECT_FALSE(LocateEntry(n).valid) << "n " << n;
}

}  // namespace
}  // namespace gpscard
