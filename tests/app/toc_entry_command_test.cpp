/*
 * Drives the command behind Button3, which reads the entry numbered in Edit4, appends ten lines to
 * Memo1, and leaves the decoded entry in State.CurrentEntry and its sector range in Edit1, Edit2
 * and Edit5. While the latch is down a click runs the Master-TOC first, which adds seven lines and
 * sets the latch, so the tests look at the last ten lines or count both parts. The hour is
 * converted only in the stored entry, after its line is written. Numbers without a readable record
 * decode as zeros, and text that is no whole number stops the command after the Master-TOC.
 */
#include <gtest/gtest.h>

#include <limits>

#include "fixtures/card_image_builder.h"
#include "fixtures/numbered_entries.h"
#include "support/form_fixture.h"

namespace gpscard::testing {
namespace {

using fixtures::CardImageBuilder;
using fixtures::EncodeEntryRecord;
using fixtures::FixtureEntry;
using fixtures::NumberedEntry;
using fixtures::NumberedReport;

// What a record of nothing but zero bytes looks like as text. \xB0 is the degree sign in Latin-1,
// the memo lines being bytes and not QStrings.
const QByteArrayList kZeroEntryReport = {"Ordnername: ",        "Dateiname: ",
                                         "Datum: 0/0/0",        "Zeit: 0:0:0",
                                         "Position Nord 0\xB0", "Position Ost: 0\xB0",
                                         "Hoehe: 0 m",          "Dateianfang 0 Sektor",
                                         "Dateiende 0 Sektor",  "Dateiende Segment 0 Byte"};

// The last `count` lines, whatever was written before them; `lines` must hold at least that many.
QByteArrayList Tail(const QByteArrayList& lines, qsizetype count) {
    return lines.mid(lines.size() - count);
}

class TocEntryCommandTest : public FormTest {
protected:
    // Reads entry `text` with the hour conversion off, the Master-TOC already read.
    void ReadEntry(const QString& text) {
        // Neither condition is set up here. A caller that compares raw hours unchecks CheckBox4
        // itself, and with the latch still down the Master-TOC's seven lines come before the
        // entry's ten.
        TForm1& f = Form();
        f.Edit4.SetText(text);
        UserClick(f.Button3);
    }
};

// Eight entries share a sector. The first starts at byte 0 and the later ones one byte before a
// multiple of 64, so entry 8 is at 7 * 64 - 1 = 447 and entry 9 opens sector 4. Entry 0 falls one
// slot before entry 1, at the end of sector 2, where the Master-TOC lies.
TEST_F(TocEntryCommandTest, EntriesAreReadFromTheirSectorAndSlot) {
    // Offsets written out by hand rather than taken from the locating code.
    const struct {
        int n;
        int sector;  // from 1
        int firstByte;
    } cases[] = {{1, 3, 0},    {2, 3, 63}, {8, 3, 447}, {9, 4, 0},
                 {16, 4, 447}, {17, 5, 0}, {0, 2, 447}};
    CardImageBuilder builder;
    // The filler is not zero, so a read from a wrong offset gives neither the expected record nor
    // an empty one.
    builder.EntryCount(17).MinimumSectors(6).FillByte(0xEE);
    for (const auto& c : cases)
        builder.PutBytes(int64_t{c.sector - 1} * 512 + c.firstByte,
                         EncodeEntryRecord(NumberedEntry(c.n + 20)));
    AddDrive("card", builder.Build());
    TForm1& f = Form();
    // The records carry hours 20 to 37, which are compared as stored.
    f.CheckBox4.SetChecked(false);

    for (const auto& c : cases) {
        // Each record was written with the number n + 20, so even entry 0 has values that differ
        // from zeros.
        SCOPED_TRACE("entry " + std::to_string(c.n));
        ReadEntry(QString::number(c.n));
        EXPECT_EQ(Tail(f.Memo1.Lines(), 10), NumberedReport(c.n + 20));
        EXPECT_EQ(f.State.CurrentEntry.FolderName, "F" + QByteArray::number(c.n + 20));
        EXPECT_EQ(f.State.CurrentEntry.Hour, c.n + 20);
        EXPECT_EQ(f.State.CurrentEntry.StartSector, 100 * (c.n + 20));
    }
    EXPECT_TRUE(errors.shown.isEmpty());
}

TEST_F(TocEntryCommandTest, HandsOnTheSectorRangeAndReportsTheStoredNumbers) {
    const FixtureEntry e = fixtures::NamedEntry("BILDER", "P0000001.JPG")
                               .Date(24, 6, 7)
                               .Time(9, 5, 3)
                               .Position(48.1f, 11.5f, 519.25f)
                               .Sectors(99, 120, 300);
    AddDrive("card", CardImageBuilder().Add(e).Build());
    TForm1& f = Form();
    f.Memo1.Add("davor");
    UserClick(f.Button3);

    // 48.1 has no exact float, so its nearest value shows up in 15 digits, while 11.5 and 519.25
    // are exact.
    const QByteArrayList report = {"Ordnername: BILDER",
                                   "Dateiname: P0000001.JPG",
                                   "Datum: 24/6/7",
                                   "Zeit: 9:5:3",
                                   "Position Nord 48.0999984741211\xB0",
                                   "Position Ost: 11.5\xB0",
                                   "Hoehe: 519.25 m",
                                   "Dateianfang 99 Sektor",
                                   "Dateiende 120 Sektor",
                                   "Dateiende Segment 300 Byte"};
    // "davor", the Master-TOC run first, then the entry.
    ASSERT_EQ(f.Memo1.Count(), 1 + 7 + 10);
    EXPECT_EQ(f.Memo1.Lines()[0], "davor");
    EXPECT_EQ(f.Memo1.Lines()[4], "Anzahl der Eintraege: 1 Eintraege");
    EXPECT_EQ(Tail(f.Memo1.Lines(), 10), report);
    // Stored sectors count from 0 and the fields from 1, so 99 and 120 become 100 and 121. The end
    // byte is handed on less 2: 300 becomes 298.
    EXPECT_EQ(f.Edit1.Text(), "100");
    EXPECT_EQ(f.Edit2.Text(), "121");
    EXPECT_EQ(f.Edit5.Text(), "298");
    EXPECT_EQ(f.Edit4.Text(), "1");
    EXPECT_EQ(f.State.CurrentEntry.EndSector, 120);
    EXPECT_EQ(f.State.CurrentEntry.Hour, 10);  // converted; the line shows 9
    EXPECT_TRUE(f.State.FastReadLatch);
}

// The conversion itself is ConvertHour's table; here, that the command reads
// both boxes at the click and converts after the time line is written.
TEST_F(TocEntryCommandTest, HourIsConvertedAfterTheTimeLine) {
    // With both boxes checked two hours are added and the sum wraps at midnight: 22 + 1 + 1 = 24
    // gives 0. The date plays no part in what is checked.
    AddDrive("card", CardImageBuilder().Add(FixtureEntry().Time(22, 59)).Build());
    TForm1& f = Form();
    const struct {
        bool mez, summer;
        int expected;
    } cases[] = {{true, true, 0}, {false, false, 22}};
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << "mez " << c.mez << " summer " << c.summer);
        f.CheckBox4.SetChecked(c.mez);
        f.CheckBox5.SetChecked(c.summer);
        UserClick(f.Button3);
        EXPECT_EQ(Tail(f.Memo1.Lines(), 10)[3], "Zeit: 22:59:0");
        EXPECT_EQ(f.State.CurrentEntry.Hour, c.expected);
        EXPECT_EQ(f.State.CurrentEntry.Minute, 59);
    }
}

// The hour is converted once, during the read: 23 + 1 wraps to 0. Unchecking the box later neither
// restores 23 nor reads again.
TEST_F(TocEntryCommandTest, ConvertedHourStaysAfterTheBoxIsUnchecked) {
    AddDrive("card", CardImageBuilder().Add(FixtureEntry().Time(23, 0)).Build());
    TForm1& f = Form();
    UserClick(f.Button3);
    f.CheckBox4.SetChecked(false);
    EXPECT_EQ(f.State.CurrentEntry.Hour, 0);
}

TEST_F(TocEntryCommandTest, NegativeNumbersDecodeAsZerosWithoutARead) {
    // Every byte not set otherwise is 0x77, so a report of zeros can't have come from the card.
    AddDrive("card", CardImageBuilder().FillByte(0x77).MinimumSectors(8).Build());
    TForm1& f = Form();
    UserClick(f.Button2);  // sets the latch, so the runs below need no Master-TOC read
    for (const char* text : {"-1", "-8", "-9", "-2147483648"}) {
        SCOPED_TRACE(text);
        const int opensBefore = device.opens;
        ReadEntry(QString::fromLatin1(text));
        EXPECT_EQ(device.opens, opensBefore);
        EXPECT_EQ(Tail(f.Memo1.Lines(), 10), kZeroEntryReport);
        // The fields follow from zeros by the usual steps: 0 + 1 for both sectors and 0 - 2 for
        // the end byte. The hour becomes 1 because CheckBox4 is checked on a new form.
        EXPECT_EQ(f.Edit1.Text(), "1");
        EXPECT_EQ(f.Edit2.Text(), "1");
        EXPECT_EQ(f.Edit5.Text(), "-2");
        EXPECT_EQ(f.State.CurrentEntry.Hour, 1);
        // A positive number on the same card does read: the count above means something.
        ReadEntry("1");
        EXPECT_EQ(device.opens, opensBefore + 1);
    }
    EXPECT_TRUE(errors.shown.isEmpty());
}

// The path can't be opened, so the Master-TOC fails as well, and the entry still gets its ten
// lines. With both boxes checked the zero hour becomes 2.
TEST_F(TocEntryCommandTest, UnreadableSectorDecodesAsZeros) {
    drives.items.push_back(DriveItem{"/nonexistent/card", DriveKind::Removable, {}});
    drives.initial = 0;
    TForm1& f = Form();
    f.CheckBox5.SetChecked(true);
    UserClick(f.Button3);
    EXPECT_EQ(Tail(f.Memo1.Lines(), 10), kZeroEntryReport);
    EXPECT_EQ(f.State.CurrentEntry.Hour, 2);
    EXPECT_EQ(f.Edit5.Text(), "-2");
}

TEST_F(TocEntryCommandTest, TextThatIsNoWholeNumberChangesNothingAfterTheMasterToc) {
    CardImageBuilder builder;
    builder.Add(NumberedEntry(1)).Add(NumberedEntry(2));
    AddDrive("card", builder.Build());
    // 2147483648 is one more than a 32-bit integer holds, and 0x10 shows that hexadecimal is not
    // accepted.
    for (const char* text : {"abc", "", "1.5", "2147483648", "0x10"}) {
        SCOPED_TRACE(text);
        TForm1& f = Form();
        f.Edit4.SetText(QString::fromLatin1(text));
        UserClick(f.Button3);
        // The Master-TOC ran before the number was read.
        EXPECT_EQ(f.Memo1.Count(), 7);
        EXPECT_EQ(f.State.CurrentMasterToc.EntryCount, 2);
        EXPECT_TRUE(f.State.FastReadLatch);
        ASSERT_EQ(errors.shown.size(), 1);
        EXPECT_EQ(errors.shown[0],
                  "'" + QString::fromLatin1(text) + "' ist kein gültiger Integerwert.");
        // These are the values a new form starts with, so the failed command handed on no range.
        EXPECT_EQ(f.Edit1.Text(), "1");
        EXPECT_EQ(f.Edit2.Text(), "10");
        EXPECT_EQ(f.Edit5.Text(), "511");
        EXPECT_TRUE(f.State.CurrentEntry.FolderName.isEmpty());

        // After a good read the entry and the fields stay as that read left them.
        ReadEntry("2");
        f.Edit4.SetText(QString::fromLatin1(text));
        UserClick(f.Button3);
        EXPECT_EQ(errors.shown.size(), 2);
        // 7 lines from the Master-TOC and 10 from entry 2. The latch was set by then, so the
        // second bad click adds nothing.
        EXPECT_EQ(f.Memo1.Count(), 17);
        EXPECT_EQ(f.State.CurrentEntry.FolderName, "F2");
        EXPECT_EQ(f.Edit1.Text(), "201");
        EXPECT_EQ(f.Edit2.Text(), "208");
        EXPECT_EQ(f.Edit5.Text(), "300");
        EXPECT_EQ(f.Edit4.Text(), QString::fromLatin1(text));
        // The error list belongs to the fixture and outlives the form, so both are emptied before
        // the next text.
        form.reset();
        errors.shown.clear();
    }
}

TEST_F(TocEntryCommandTest, RunsWithTheLatchSetAppendTenLinesEach) {
    AddDrive("card", CardImageBuilder().Add(NumberedEntry(1)).Build());
    TForm1& f = Form();
    UserClick(f.Button2);
    f.CheckBox4.SetChecked(false);
    UserClick(f.Button3);
    UserClick(f.Button3);
    ASSERT_EQ(f.Memo1.Count(), 7 + 20);
    // The first run's lines directly follow the Master-TOC's seven and are still there after the
    // second run.
    EXPECT_EQ(f.Memo1.Lines().mid(7, 10), NumberedReport(1));
    EXPECT_EQ(Tail(f.Memo1.Lines(), 10), NumberedReport(1));
}

}  // namespace
}  // namespace gpscard::testing
