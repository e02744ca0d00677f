/*
 * Exercises a store that keeps many lines and gives them back singly, as a list, or as one text
 * with CR LF after each line, the last one included. Lines come in whole through Append or piece
 * by piece through a LineBuilder, which makes a line of its pieces when End is called. A store
 * made with Zeros::CutLine also ends each line at its first zero byte, whichever way the line came
 * in.
 */
#include "platform/core/line_store.h"

#include <gtest/gtest.h>

#include <cstring>
#include <stdexcept>

#include "support/text_lines.h"

namespace gpscard {
namespace {

// Lines are bytes, not decoded text: the single byte B0 would be invalid as UTF-8 and must come
// back unchanged. An empty line counts as a line.
TEST(LineStoreTest, KeepsEachLineAndTheFileText) {
    LineStore store;
    store.Append("Ordnername: BILDER");
    store.Append("");
    store.Append(QByteArray("Position Nord 48\xB0"));
    ASSERT_EQ(store.Count(), 3);
    EXPECT_EQ(store.Line(0), "Ordnername: BILDER");
    EXPECT_EQ(store.Line(1), "");
    EXPECT_EQ(store.Line(2), QByteArray("Position Nord 48\xB0"));
    EXPECT_EQ(store.TextCrLf(), QByteArray("Ordnername: BILDER\r\n\r\nPosition Nord 48\xB0\r\n"));
    EXPECT_EQ(store.ToList(), (QByteArrayList{"Ordnername: BILDER", "", "Position Nord 48\xB0"}));
}

TEST(LineStoreTest, ALineMayHoldCrLfAndZeroBytes) {
    LineStore store;
    // The explicit size is needed, since a QByteArray made from the literal alone would end at the
    // zero byte. The store cannot find the end of a line by looking for CR LF, as this line holds
    // one itself.
    const QByteArray odd("a\r\nb\0c", 6);
    store.Append(odd);
    store.Append("next");
    EXPECT_EQ(store.Line(0), odd);
    EXPECT_EQ(store.Line(1), "next");
}

TEST(LineStoreTest, EmptyGivesNoBytesAndClearStartsAgain) {
    LineStore store;
    EXPECT_TRUE(store.IsEmpty());
    EXPECT_TRUE(store.TextCrLf().isEmpty());
    for (int i = 0; i < 1000; ++i) store.Append("Zeile " + QByteArray::number(i));
    EXPECT_EQ(store.Line(999), "Zeile 999");
    // After Clear, nothing of the thousand lines may show in the count, in the text or in front of
    // the next line.
    store.Clear();
    EXPECT_EQ(store.Count(), 0);
    EXPECT_TRUE(store.TextCrLf().isEmpty());
    store.Append("neu");
    EXPECT_EQ(store.TextCrLf(), "neu\r\n");
}

TEST(LineStoreTest, ABuilderWritesItsPiecesAsOneLine) {
    LineStore store;
    store.Append("erste");
    LineBuilder(store).Text("Dateianfang ").Int(-2147483648LL).Text(" Sektor").End();
    // PointText writes the decimal comma as a point.
    LineBuilder(store).Text("lat=").PointText("48,0999984741211").End();
    // End without any piece still makes a line, an empty one.
    LineBuilder(store).End();
    EXPECT_EQ(store.ToList(), (QByteArrayList{"erste", "Dateianfang -2147483648 Sektor",
                                              "lat=48.0999984741211", ""}));
    EXPECT_EQ(store.TextCrLf(),
              "erste\r\nDateianfang -2147483648 Sektor\r\nlat=48.0999984741211\r\n\r\n");
}

TEST(LineStoreTest, ABuilderDroppedBeforeItsEndLeavesNoTrace) {
    LineStore store;
    store.Append("vorher");
    try {
        // The exception destroys the builder before End, after it took "halbe Zeile 17". These
        // pieces must be taken back, or they would run into the front of the next line.
        LineBuilder line(store);
        line.Text("halbe Zeile ").Int(17);
        throw std::runtime_error("midway");
    } catch (const std::runtime_error&) {
    }
    store.Append("nachher");
    EXPECT_EQ(store.ToList(), (QByteArrayList{"vorher", "nachher"}));
    EXPECT_EQ(store.TextCrLf(), "vorher\r\nnachher\r\n");
}

// As a memo shows a line: up to its first zero byte, whichever piece holds it.
TEST(LineStoreTest, ACuttingStoreEndsEachLineAtItsFirstZero) {
    LineStore store(LineStore::Zeros::CutLine);
    store.Append(QByteArray("CARD\0\0rest", 10));
    // The cut comes in the second piece, after AB; the number and the x that follow belong to the
    // same line and are dropped too.
    LineBuilder(store).Text("Bezeichnung: ").Text(QByteArray("AB\0C", 4)).Int(5).Text("x").End();
    // The digit 0 is an ordinary character, not a zero byte, and cuts nothing.
    LineBuilder(store).Text("ohne ").Int(0).End();
    EXPECT_EQ(store.ToList(), (QByteArrayList{"CARD", "Bezeichnung: AB", "ohne 0"}));
}

// Pieces not searched for a zero byte still end the line at one they hold.
TEST(LineStoreTest, ACuttingStoreCutsAtAZeroInALiteralOrANumberText) {
    LineStore store(LineStore::Zeros::CutLine);
    // Filled by hand to have a number text with known bytes and length.
    NumberText altitude;
    altitude.size = 3;
    std::memcpy(altitude.bytes, "512", 3);
    LineBuilder(store).Text("vor\0nach").Int(7).End();
    // Both effects in one piece: the comma before the zero becomes a point, and what comes after
    // the zero, the second comma included, is gone.
    LineBuilder(store).Text("lat=").PointText(QByteArray("48,5\0,25", 8)).Text("x").End();
    LineBuilder(store).Text("Hoehe: ").Text(altitude).Text(" m").End();
    LineBuilder(store).Text("lon=").PointText("11,25").End();
    EXPECT_EQ(store.ToList(), (QByteArrayList{"vor", "lat=48.5", "Hoehe: 512 m", "lon=11.25"}));
    EXPECT_EQ(store.TextCrLf(), "vor\r\nlat=48.5\r\nHoehe: 512 m\r\nlon=11.25\r\n");
}

TEST(LineStoreTest, LongTextsGrowTheBufferIntact) {
    LineStore store;
    const QByteArray wide(100000, 'x');
    for (int i = 0; i < 50; ++i) LineBuilder(store).Int(i).Text(wide).End();
    ASSERT_EQ(store.Count(), 50);
    EXPECT_EQ(store.Line(49), "49" + wide);
    // Each line is its number, the wide text and two bytes of CR LF. The numbers 0 to 9 add 10
    // digits, 10 to 49 add 40 * 2, so the total is 50 * 100002 + 90 = 5000190.
    EXPECT_EQ(store.TextCrLf().size(), 50 * (wide.size() + 2) + 10 + 40 * 2);
}

// Lines of every size across many groups, some longer than a short length
// holds: each comes back whole, in its place.
TEST(LineStoreTest, EveryLineFoundAcrossGroupsAndLongLines) {
    LineStore store;
    QByteArrayList expected;
    for (int i = 0; i < 300; ++i) {
        // Every seventh line is long, from 255 bytes at i = 5 to 549 at i = 299; the others run
        // from 0 to 12 bytes, so empty lines are mixed in as well.
        const qsizetype size = i % 7 == 5 ? 250 + i : i % 13;
        expected << QByteArray(size, static_cast<char>('a' + i % 26));
        store.Append(expected.back());
    }
    ASSERT_EQ(store.Count(), expected.size());
    for (qsizetype i = 0; i < store.Count(); ++i) {
        ASSERT_EQ(store.LineSize(i), expected[i].size()) << i;
        ASSERT_EQ(store.Line(i), expected[i]) << i;
    }
    EXPECT_EQ(store.TextCrLf(), JoinLinesCrLf(expected));
}

}  // namespace
}  // namespace gpscard
