/*
 * Compares the report lines for a Master-TOC and for a card entry with their exact bytes, and
 * checks the hour conversion and the texts about sectors past the end of the source. Records are
 * either filled in directly or encoded into a 512-byte sector and decoded again, so that the
 * report shows what a card would deliver. Expected lines are byte strings, with the degree sign
 * and the sharp s as single bytes.
 */
#include "app/card_report.h"

#include <gtest/gtest.h>

#include "fixtures/card_image_builder.h"
#include "platform/core/number_text.h"
#include "support/decimal_separator_guard.h"
#include "support/report_lines.h"

namespace gpscard {
namespace {

using fixtures::EncodeEntryRecord;
using fixtures::FixtureEntry;

// The pointer is valid only as long as the array lives. Passing a temporary works within a single
// call expression, but the result must not be stored beyond it.
const uint8_t* Bytes(const QByteArray& bytes) {
    return reinterpret_cast<const uint8_t*>(bytes.constData());
}

TEST(CardLayoutReport, MasterTocSevenLines) {
    MasterToc toc;
    toc.VolumeLabel = QByteArray("CARD") + QByteArray(12, '\0');
    // The size is printed as a signed number, so the smallest 32-bit value keeps its minus sign.
    toc.VolumeSize = std::numeric_limits<int32_t>::min();
    toc.UsedBytes = 20779;
    toc.EntryCount = 12;
    toc.FolderCount = 2;
    toc.TocBegin = 3;
    toc.TocEnd = 4;
    const QByteArrayList expected = {
        QByteArray("Datentraegerbezeichnung: CARD") + QByteArray(12, '\0'),
        "Datentraegergroesse: -2147483648 Bytes",
        "Belegter Speicher: 20779 Bytes",
        "Anzahl der Eintraege: 12 Eintraege",
        "Anzahl der Ordner: 2 Ordner",
        "Beginn der TOC: 3 Segment",
        "Ende der TOC: 4 Segment",
    };
    EXPECT_EQ(MasterTocReport(toc), expected);
    // All 16 label bytes are kept, zeros included: 25 characters of caption plus 16 make 41.
    // Trimming at the first zero would give 29.
    EXPECT_EQ(MasterTocReport(toc)[0].size(), 25 + 16);
}

TEST(CardLayoutReport, EmptyMasterTocStillGivesSevenLines) {
    const QByteArrayList lines = MasterTocReport(DecodeMasterToc(Bytes(QByteArray(512, '\0'))));
    ASSERT_EQ(lines.size(), 7);
    EXPECT_EQ(lines[0], QByteArray("Datentraegerbezeichnung: ") + QByteArray(16, '\0'));
    EXPECT_EQ(lines[3], "Anzahl der Eintraege: 0 Eintraege");
}

// Writing and decoding use the same slot number, 3. The record must be exactly 62 bytes long, or
// replace would change the length of the sector.
TocEntry DecodedExample() {
    const FixtureEntry e = fixtures::NamedEntry("BILDER", "IMG0042.JPG")
                               .Date(21, 12, 26)
                               .Time(9, 5, 3)
                               .Position(48.1234f, -11.5f, 520.25f)
                               .Sectors(99, 120, 300);
    QByteArray sector(512, '\0');
    sector.replace(SlotOffset(3), 62, EncodeEntryRecord(e));
    return DecodeTocEntry(Bytes(sector), 3);
}

// Numbers carry no leading zeros, as in 9:5:3. The latitude is stored as a float, so 48.1234 comes
// back as the nearest float value, printed with 15 significant digits; -11.5 and 520.25 are exact
// in binary and stay short.
TEST(CardLayoutReport, TocEntryTenLines) {
    const QByteArrayList expected = {
        "Ordnername: BILDER",
        "Dateiname: IMG0042.JPG",
        "Datum: 21/12/26",
        "Zeit: 9:5:3",
        "Position Nord 48.1234016418457\xB0",
        "Position Ost: -11.5\xB0",
        "Hoehe: 520.25 m",
        "Dateianfang 99 Sektor",
        "Dateiende 120 Sektor",
        "Dateiende Segment 300 Byte",
    };
    EXPECT_EQ(TocEntryReport(DecodedExample()), expected);
    // The degree sign is the one CP1252 byte.
    EXPECT_EQ(TocEntryReport(DecodedExample())[5].right(1), QByteArray(1, '\xB0'));
}

// Only the three real numbers change with the separator.
TEST(CardLayoutReport, RealsUseTheLocalesDecimalSeparator) {
    QByteArrayList lines;
    {
        DecimalSeparatorGuard comma(',');
        lines = TocEntryReport(DecodedExample());
    }
    // The separator is global state; once the guard's scope has ended it must be the point again,
    // or later tests would fail.
    EXPECT_EQ(DecimalSeparator(), '.');
    EXPECT_EQ(lines[4], "Position Nord 48,1234016418457\xB0");
    EXPECT_EQ(lines[5], "Position Ost: -11,5\xB0");
    EXPECT_EQ(lines[6], "Hoehe: 520,25 m");
}

TEST(CardLayoutReport, ZeroSectorDecodesAsEmptyEntry) {
    const QByteArrayList lines = TocEntryReport(DecodeTocEntry(Bytes(QByteArray(512, '\0')), 8));
    ASSERT_EQ(lines.size(), 10);
    EXPECT_EQ(lines[0], "Ordnername: ");
    EXPECT_EQ(lines[2], "Datum: 0/0/0");
    EXPECT_EQ(lines[3], "Zeit: 0:0:0");
    EXPECT_EQ(lines[4], "Position Nord 0\xB0");
    EXPECT_EQ(lines[9], "Dateiende Segment 0 Byte");
}

// The mez flag adds one hour and summer a second, wrapping at 24: 23 + 2 = 25 gives 1. Without mez
// the summer flag has no effect, so 23 stays 23.
TEST(CardLayoutTime, ConvertHour) {
    const struct {
        int stored;
        bool mez, summer;
        int converted;
    } cases[] = {
        {23, true, false, 0},   {22, true, false, 23}, {0, true, false, 1},
        {22, true, true, 0},    {23, true, true, 1},   {9, true, true, 11},
        {23, false, false, 23}, {23, false, true, 23}, {5, false, true, 5},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ConvertHour(c.stored, c.mez, c.summer), c.converted)
            << c.stored << " mez " << c.mez << " summer " << c.summer;
}

TEST(CardReportTexts, SourceEndLines) {
    EXPECT_EQ(EntriesPastEndText(145),
              "Einträge ab 145 liegen hinter dem Ende des Quellmediums - Lesen beendet.");
    // The literal is split after \xDF because the next letter, e, is itself a hex digit and would
    // be read as part of the escape.
    EXPECT_EQ(SectorsOutsideLine(11, 2147483647),
              "Sektoren 11 bis 2147483647 liegen au\xDF"
              "erhalb des Quellmediums und wurden nicht kopiert.");
    // When both ends are the same sector the sentence turns to the singular; negative numbers are
    // printed as they are.
    EXPECT_EQ(SectorsOutsideLine(-4, -4),
              "Sektor -4 liegt au\xDF"
              "erhalb des Quellmediums und wurde nicht kopiert.");
    EXPECT_EQ(ImagePastEndText(41),
              "Imageerstellung beendet - Sektoren ab 41 liegen hinter dem Ende des Quellmediums "
              "und fehlen im Image.");
}

}  // namespace
}  // namespace gpscard
