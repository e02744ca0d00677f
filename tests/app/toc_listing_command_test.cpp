// "TOC-Einträge lesen" in the window: the listing in Memo1 and in its file.
#include <gtest/gtest.h>

#include <QDir>
#include <vector>

#include "card_tools/toc_listing.h"
#include "card_tools/tool_cards.h"
#include "support/form_fixture.h"
#include "support/report_lines.h"
#include "support/text_lines.h"

namespace gpscard::testing {
namespace {

// The listing of entries `entries`, each block written out line by line.
QByteArrayList ExpectedListing(const std::vector<int>& entries) {
    QByteArrayList lines;
    for (int n : entries) {
        lines << "TOC-Eintrag: " + QByteArray::number(n);
        // The report's lines follow the heading, so entry 2 starts with "TOC-Eintrag: 2" and ends
        // with the two empty lines added below.
        lines << NumberedReport(n);
        lines << QByteArray() << QByteArray();
    }
    return lines;
}

class TocListingTest : public FormTest {};

TEST_F(TocListingTest, ListsTheRangeIntoTheMemoAndTheFile) {
    const struct {
        const char* name;
        int cardEntries;
        bool all;
        const char* from;
        const char* to;
        std::vector<int> listed;
        // Edit4 is left one past the last entry listed: 4 after entries 1 to 3, and 6 when the
        // range 4 to 9 stops at entry 5. With nothing listed it keeps the start of the range, 5
        // for "5" to "3".
        const char* edit4;
    } cases[] = {
        {"full range", 3, true, "2", "3", {1, 2, 3}, "4"},
        {"partial range", 5, false, "2", "3", {2, 3}, "4"},
        {"range past the end", 5, false, "4", "9", {4, 5}, "6"},
        {"empty range", 5, false, "5", "3", {}, "5"},
        {"card without entries", 0, true, "2", "3", {}, "1"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        AddDrive("card", ListedCard(c.cardEntries).Build());
        // Above 2147483647, so the file name also shows that the tick is printed unsigned; as a
        // signed 32-bit number it would read -294967296.
        ticks.scripted = {4000000000u};
        TForm1& f = Form();
        // Text from before the click must be gone afterwards: the expected lines below don't
        // include it.
        f.Memo1.Add("davor");
        f.CheckBox1.SetChecked(c.all);
        f.Edit6.SetText(QString::fromLatin1(c.from));
        f.Edit7.SetText(QString::fromLatin1(c.to));
        UserClick(f.Button6);

        const QByteArrayList expected = ExpectedListing(c.listed);
        EXPECT_EQ(f.Memo1.Lines(), expected);
        ASSERT_EQ(FilesMatching("TOC_*"), QStringList{"TOC_4000000000.txt"});
        const QByteArray bytes = ReadFile("TOC_4000000000.txt");
        EXPECT_EQ(bytes, JoinLinesCrLf(expected));
        // A range without entries still creates the file, with zero bytes.
        EXPECT_EQ(bytes.size() == 0, c.listed.empty());
        EXPECT_EQ(f.Edit4.Text(), QString::fromLatin1(c.edit4));
        EXPECT_EQ(f.StatusBar1.SimpleText(), "TOC Einträge wurden gespeichert.");
        EXPECT_TRUE(f.State.FastReadLatch);
        EXPECT_TRUE(errors.shown.isEmpty());

        // Every case uses the same tick and so the same file name. Form, drive and file have to
        // go, or a file left by one case could pass for the output of the next.
        form.reset();
        drives.items.clear();
        ASSERT_TRUE(QFile::remove("TOC_4000000000.txt"));
    }
}

TEST_F(TocListingTest, FullListingOfThreeEntriesIsThreeBlocksOfThirteenLines) {
    AddDrive("card", ListedCard(3).Build());
    TForm1& f = Form();
    f.CheckBox1.SetChecked(true);
    UserClick(f.Button6);
    const QByteArray bytes = ReadFile(FilesMatching("TOC_*.txt").value(0));
    // Per block one heading, ten report lines and two empty lines, each ended by CR LF: 39 line
    // ends for three entries.
    EXPECT_EQ(bytes.count("\r\n"), 3 * (1 + 10 + 2));
    EXPECT_TRUE(bytes.endsWith("\r\n\r\n"));
    // The degree sign is its single CP1252 byte.
    EXPECT_TRUE(bytes.contains("Position Nord 48.25\xB0\r\n"));
    // The last entry read stays current after the listing.
    EXPECT_EQ(f.State.CurrentEntry.FileName, "IMG3.JPG");
}

TEST_F(TocListingTest, ReadsTheMasterTocAfreshThoughTheLatchIsSet) {
    const QString card = AddDrive("card", ListedCard(2).Build());
    TForm1& f = Form();
    // This click reads the two-entry card and sets the latch. A listing that relied on that
    // earlier read would stop at entry 2.
    UserClick(f.Button2);
    ASSERT_TRUE(f.State.FastReadLatch);
    // Another card in the reader meanwhile.
    WriteFile("card", ListedCard(4).Build());
    f.CheckBox1.SetChecked(true);
    UserClick(f.Button6);
    EXPECT_EQ(f.State.CurrentMasterToc.EntryCount, 4);
    EXPECT_EQ(f.Memo1.Lines(), ExpectedListing({1, 2, 3, 4}));
}

TEST_F(TocListingTest, ListingsWithinOneTickShareTheFileName) {
    AddDrive("card", ListedCard(3).Build());
    // Both clicks get this tick, so the second listing goes to the name the first one used.
    ticks.next = 77;
    TForm1& f = Form();
    f.CheckBox1.SetChecked(true);
    UserClick(f.Button6);
    f.CheckBox1.SetChecked(false);
    f.Edit6.SetText(QStringLiteral("3"));
    UserClick(f.Button6);
    EXPECT_EQ(FilesMatching("TOC_*"), QStringList{"TOC_77.txt"});
    // Only entry 3 is left: the second listing replaces the file's three blocks and isn't appended
    // to them.
    EXPECT_EQ(ReadFile("TOC_77.txt"), JoinLinesCrLf(ExpectedListing({3})));
}

TEST_F(TocListingTest, FileThatCannotBeCreatedLeavesTheListingInTheMemo) {
    AddDrive("card", ListedCard(2).Build());
    ticks.next = 555;
    ASSERT_TRUE(QDir().mkdir("TOC_555.txt"));  // a folder of that name blocks the file
    TForm1& f = Form();
    UserClick(f.Button6);
    EXPECT_EQ(errors.shown, QStringList{"Datei TOC_555.txt kann nicht erstellt werden."});
    // The memo holds the whole listing although the file failed. The range fields are untouched
    // here, and on this card they select entry 2 alone.
    EXPECT_EQ(f.Memo1.Lines(), ExpectedListing({2}));
    // The closing message isn't reached, so the status bar keeps the text set at the start.
    EXPECT_EQ(f.StatusBar1.SimpleText(), "TOC Einträge werden gelesen.");
}

TEST_F(TocListingTest, RangeFieldThatIsNoNumberEndsBeforeTheLoop) {
    AddDrive("card", ListedCard(3).Build());
    TForm1& f = Form();
    // A marker: the loop would overwrite it with its own count, so an unchanged 8 shows that the
    // loop never began.
    f.Edit4.SetText(QStringLiteral("8"));
    f.Edit6.SetText(QStringLiteral("zwei"));
    UserClick(f.Button6);
    EXPECT_EQ(errors.shown, QStringList{"'zwei' ist kein gültiger Integerwert."});
    EXPECT_EQ(f.StatusBar1.SimpleText(), "TOC Einträge werden gelesen.");
    ASSERT_EQ(f.Memo1.Count(), 7);  // the Master-TOC report only
    EXPECT_EQ(f.Memo1.Lines()[0], "Datentraegerbezeichnung: LISTE");
    EXPECT_EQ(f.Edit4.Text(), "8");
    // Not even an empty file appears, unlike with a valid range that selects nothing.
    EXPECT_TRUE(FilesMatching("TOC_*").isEmpty());
}

}  // namespace
}  // namespace gpscard::testing
