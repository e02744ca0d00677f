/*
 * Clicks Button8, which copies the used part of a card into an .img file, and checks the written
 * bytes along with the dialog, the fields, the progress bar and the status line. The command reads
 * the Master-TOC, asks for a file name, reads the last entry to learn where the data ends, then
 * copies from sector 1 up to there. It also makes the chosen folder the current directory, so the
 * tests look for the result by relative name after the click. The timing tests script the tick
 * source and use a reader that notes the status text at each read.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "card_tools/tool_cards.h"
#include "image_creation_fixture.h"

namespace gpscard::testing {
namespace {

using fixtures::CardImageBuilder;
using fixtures::FixtureEntry;

// The card has 60 sectors, but its last entry ends in the 41st, so the rest must not reach the
// image. The last sector is cut as well: a segment end of 300 keeps 299 bytes, which makes 40 *
// 512 + 299 = 20779 bytes.
TEST_F(ImageCreationTest, CopiesTheUsedPartOfTheCardByteForByte) {
    const QByteArray card = ThreeEntryCard().Build();
    ASSERT_EQ(card.size(), 60 * 512);
    AddDrive("karte_dev", card);
    Answer("karte");
    TForm1& f = Form();
    UserClick(f.Button8);

    EXPECT_TRUE(errors.shown.isEmpty());
    const QByteArray image = ReadFile("karte.img");
    ASSERT_EQ(image.size(), kThreeEntryImageSize);
    EXPECT_EQ(image, card.left(kThreeEntryImageSize));
    // 43 reads (Master-TOC, last entry, 41 sectors) through one open.
    EXPECT_EQ(device.opens, 1);
    EXPECT_EQ(f.StatusBar1.SimpleText(), kSucceeded);
    EXPECT_EQ(dialogs.titles, QStringList{"Image anlegen"});
    EXPECT_EQ(dialogs.filters, QStringList{"Image-Dateien|*.img"});
    EXPECT_EQ(f.Edit1.Text(), "1");
    EXPECT_EQ(f.Edit2.Text(), "41");
    EXPECT_EQ(f.Edit5.Text(), "298");
    EXPECT_EQ(f.Edit4.Text(), "3");
    EXPECT_EQ(f.ProgressBar1.Min(), 0);
    EXPECT_EQ(f.ProgressBar1.Max(), 41);
    EXPECT_EQ(f.ProgressBar1.Position(), 41);
    // The entry counts its end sector from 0, while the fields and the progress bar count from 1,
    // hence 40 here and 41 above.
    EXPECT_EQ(f.State.CurrentEntry.EndSector, 40);
    EXPECT_EQ(f.State.CurrentEntry.EndSegmentBytes, 300);
    // The Master-TOC report and the last entry's report.
    ASSERT_EQ(f.Memo1.Count(), 7 + 10);
    // The builder placed the content, so the sector lines differ from NumberedEntry's.
    EXPECT_EQ(f.Memo1.Lines().mid(7, 7), NumberedReport(3).mid(0, 7));
    // Index 14 is the 7 Master-TOC lines plus the entry's first 7; the last three lines depend on
    // where the builder put the content.
    EXPECT_EQ(f.Memo1.Lines().mid(14),
              (QByteArrayList{"Dateianfang 23 Sektor", "Dateiende 40 Sektor",
                              "Dateiende Segment 300 Byte"}));
}

// The extension is appended even when the chosen name already has it, so "karte.img" becomes
// "karte.img.img".
TEST_F(ImageCreationTest, ImageNameAlwaysEndsInAnAddedExtension) {
    const struct {
        const char* chosen;
        const char* folder;
        const char* file;
    } cases[] = {
        {"karte", "", "karte.img"},
        {"karte.img", "", "karte.img.img"},
        {"ablage/karte", "ablage", "karte.img"},
    };
    ASSERT_TRUE(QDir(dir.path()).mkpath("ablage"));
    AddDrive("karte_dev", ThreeEntryCard().Build());
    for (const auto& c : cases) {
        SCOPED_TRACE(c.chosen);
        // The click moves the current directory, and the chosen names are relative, so each case
        // has to start from the same folder.
        QDir::setCurrent(dir.path());
        Answer(QString::fromLatin1(c.chosen));
        TForm1& f = Form();
        UserClick(f.Button8);
        // The chosen folder is now the current directory.
        EXPECT_EQ(QDir::current().canonicalPath(),
                  QDir(dir.filePath(QString::fromLatin1(c.folder))).canonicalPath());
        EXPECT_EQ(FilesMatching("*.img"), QStringList{QString::fromLatin1(c.file)});
        EXPECT_EQ(QFileInfo(QString::fromLatin1(c.file)).size(), kThreeEntryImageSize);
        EXPECT_EQ(f.StatusBar1.SimpleText(), kSucceeded);
        // A leftover image would show up in the next case's file list, which expects exactly one
        // name.
        ASSERT_TRUE(QFile::remove(QString::fromLatin1(c.file)));
    }
}

// No answer is queued, and the dialog then counts as cancelled. The name is asked for after the
// Master-TOC and before the last entry, so the entry count is known but the copy range is not.
TEST_F(ImageCreationTest, CancelledDialogCreatesNoFile) {
    AddDrive("karte_dev", ThreeEntryCard().Build());
    TForm1& f = Form();
    UserClick(f.Button8);
    EXPECT_EQ(f.StatusBar1.SimpleText(),
              "Imageerstellung abgebrochen - Es wurde kein Dateiname gewählt.");
    EXPECT_EQ(dialogs.titles.size(), 1);
    EXPECT_TRUE(FilesMatching("*.img").isEmpty());
    EXPECT_EQ(f.Memo1.Count(), 7);  // the Master-TOC ran, no entry was read
    EXPECT_EQ(f.State.CurrentMasterToc.EntryCount, 3);
    // These fields still lack the copy range; a completed run on the same card leaves 3, 41 and 41
    // in them.
    EXPECT_EQ(f.Edit4.Text(), "1");
    EXPECT_EQ(f.Edit2.Text(), "10");
    EXPECT_EQ(f.ProgressBar1.Max(), 100);
}

// An entry count of zero or below and a Master-TOC that can't be read end in the same status text,
// before the dialog opens.
TEST_F(ImageCreationTest, CardWithoutEntriesAsksForNoName) {
    const struct {
        const char* name;
        QByteArray card;  // empty: the drive can't be read
    } cases[] = {
        {"no entries", ListedCard(0).Build()},
        {"negative entry count", ListedCard(2).EntryCount(-2).Build()},
        {"unreadable drive", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        drives.items.clear();
        if (c.card.isEmpty())
            drives.items.push_back(DriveItem{"/nonexistent/karte", DriveKind::Removable, {}});
        else
            AddDrive("karte_dev", c.card);
        drives.initial = 0;
        // An answer is ready although none should be taken: if the dialog did open, the command
        // would go on and create a file, and the checks below would fail.
        Answer("karte");
        TForm1& f = Form();
        UserClick(f.Button8);
        EXPECT_EQ(f.StatusBar1.SimpleText(),
                  "Imageerstellung abgebrochen - Das Quellmedium enthält keine Daten.");
        EXPECT_TRUE(dialogs.titles.isEmpty());
        EXPECT_TRUE(FilesMatching("*.img").isEmpty());
        EXPECT_EQ(f.Edit4.Text(), "1");
        // The next case needs a form built over its own drive list, and the unused answer must not
        // stay in the queue.
        form.reset();
        dialogs.answers.clear();
    }
}

// The rate is half a KB per sector divided by the measured seconds: 4 ms gives 0.5 / 0.004 = 125
// and 3 ms gives 166.67, shown as 166. A sector that took 0 ms can't be divided by, so the
// previous rate stays.
TEST_F(ImageCreationTest, StatusTextsComeInOrderWithTheCardRate) {
    AddDrive("karte_dev", ThreeEntryCard().Build());
    watchingDialogs.answers.push_back(dir.filePath("karte"));
    // Two readings per sector: 0 ms, 4 ms, 0 ms, 3 ms, then 0 ms on.
    ticks.scripted = {100, 100, 200, 204, 300, 300, 400, 403};
    // Once the script is used up the clock stands at 1000, so every later sector measures 0 ms.
    ticks.next = 1000;
    // A reader limited to one sector per read gives one status text for each sector; reading in
    // blocks would leave only one per run.
    WatchingReader sectorBySector(kSectorSize);
    TForm1& f = WatchedForm(&sectorBySector);
    UserClick(f.Button8);

    // Each pair holds the sector being read and the status text at that moment. The text counts
    // sectors already done, so it runs one behind: during the read of sector 3 it says 1 more than
    // during sector 2, namely 2 of 41.
    std::vector<std::pair<int32_t, QString>> expected = {
        {2, "Imageerstellung wird vorbereitet."},  // the Master-TOC
        {3, kStarting},                            // the last entry
        {1, kStarting},
        {2, SectorText(1, 41, 0)},  // nothing measured yet
        {3, SectorText(2, 41, 125)},
        {4, SectorText(3, 41, 125)},  // 0 ms keeps the rate
    };
    // Sector 4 was the last one with a measured time, so its 166 first appears while sector 5 is
    // read and then stays to the end.
    for (int n = 5; n <= 41; ++n) expected.emplace_back(n, SectorText(n - 1, 41, 166));
    EXPECT_EQ(sectorBySector.reads, expected);
    EXPECT_EQ(watchingDialogs.statusWhileAsking,
              QStringList{"Dateiname für Image wird abgefragt."});
    EXPECT_EQ(f.StatusBar1.SimpleText(), kSucceeded);
    // The state keeps the unrounded rate; only the status text drops the fraction.
    EXPECT_DOUBLE_EQ(f.State.ImageCreationCardRate, 0.5 / 0.003);

    // The rate carries over into the next run while nothing is measured.
    sectorBySector.reads.clear();
    watchingDialogs.answers.push_back(dir.filePath("zweite"));
    UserClick(f.Button8);
    // The first run made 43 reads: the Master-TOC, the last entry and 41 sectors. The second saves
    // one.
    ASSERT_EQ(sectorBySector.reads.size(), 42u);  // the latch spares the Master-TOC, not the entry
    // Index 0 is the entry and index 1 is sector 1, so index 2 is the read of sector 2, the first
    // with a sector count in its text.
    EXPECT_EQ(sectorBySector.reads[2], std::make_pair(int32_t{2}, SectorText(1, 41, 166)));
    EXPECT_EQ(ReadFile("zweite.img"), ReadFile("karte.img"));
}

// With reading ahead, one pair of ticks covers a whole run, so the rate must use the number of
// sectors in that run. Charging the 8 ms to a single sector would give 62.5, whatever the length
// of the run.
TEST_F(ImageCreationTest, ARunReadSharesItsTimeAmongItsSectors) {
    // One picture of 1.5 MiB: the copy reads the card's first block of 2048
    // sectors in one go, then the rest of the card.
    fixtures::FixtureEntry entry = NumberedEntry(1);
    entry.content = Pattern(3 * 512 * 1024, 1);
    const QByteArray card = fixtures::CardImageBuilder().Add(entry).Build();
    AddDrive("karte_dev", card);
    watchingDialogs.answers.push_back(dir.filePath("karte"));
    const int blockSectors = static_cast<int>(kReadAheadBytes / kSectorSize);
    const int cardSectors = static_cast<int>(card.size() / kSectorSize);
    // The content alone is 3072 sectors, so more than 1024 are left after the first block, yet
    // fewer than a second full block; that is why exactly two runs are expected.
    const int rest = cardSectors - blockSectors;
    // Two readings per run: 0 ms for the first, 8 ms for the second.
    ticks.scripted = {1000, 1000, 2000, 2008};
    TForm1& f = WatchedForm();
    UserClick(f.Button8);

    const double runRate = rest * 0.5 / 0.008;
    const std::vector<RunRead> expected = {
        {1, blockSectors, kStarting},
        {blockSectors + 1, rest, SectorText(blockSectors, cardSectors, 0)},
    };
    // The first run took 0 ms, so the text shown during the second still has rate 0.
    EXPECT_EQ(reader.runs, expected);
    EXPECT_EQ(reader.reads.size(), 2u);  // the Master-TOC and the last entry
    EXPECT_DOUBLE_EQ(f.State.ImageCreationCardRate, runRate);
    EXPECT_EQ(f.ProgressBar1.Position(), cardSectors);
    EXPECT_EQ(f.StatusBar1.SimpleText(), kSucceeded);
    EXPECT_EQ(ReadFile("karte.img"), card);
}

// Both sources hold the same tables and therefore give the same copy range; only the data tells
// which one was read.
TEST_F(ImageCreationTest, SectorsComeFromTheDriveWhileAnImageIsLoaded) {
    const QByteArray card = ThreeEntryCard().Build();
    AddDrive("karte_dev", card);
    // The same tables over other data.
    QByteArray other = card;
    // Sectors 1 to 3 with the tables stay as they are, and the replaced 50 sectors cover
    // everything else up to the end of the copy in sector 41.
    other.replace(3 * 512, 50 * 512, Pattern(50 * 512, 77));
    LoadImage(WriteFile("anders.img", other));
    ASSERT_TRUE(Form().State.ImageMode);
    Answer("karte");
    UserClick(Form().Button8);
    EXPECT_EQ(ReadFile("karte.img"), card.left(kThreeEntryImageSize));
}

// The image is shorter than the card and cut within its last sector, but has to yield the same
// listing when it is loaded in place of the drive.
TEST_F(ImageCreationTest, CreatedImageLoadsBackWithTheSameListing) {
    const QByteArray card = ThreeEntryCard().Build();
    AddDrive("karte_dev", card);
    ticks.step = 1;  // every listing gets a name of its own
    TForm1& f = Form();
    f.CheckBox1.SetChecked(true);
    UserClick(f.Button6);
    // Taken as a copy, because creating and loading the image work on the same form state that the
    // checks at the end compare with.
    const MasterToc fromDrive = f.State.CurrentMasterToc;
    Answer("karte");
    UserClick(f.Button8);
    ASSERT_EQ(f.StatusBar1.SimpleText(), kSucceeded);

    LoadImage(dir.filePath("karte.img"));
    ASSERT_TRUE(f.State.ImageMode);
    EXPECT_EQ(ReadFile(f.State.Image->Path()), card.left(kThreeEntryImageSize));
    UserClick(f.Button6);
    const QStringList listings = FilesMatching("TOC_*.txt");
    ASSERT_EQ(listings.size(), 2);
    const QByteArray first = ReadFile(listings[0]);
    EXPECT_EQ(first.count("\r\n"), 3 * 13);
    // Both files have the same content, so it doesn't matter which of the two the file list names
    // first.
    EXPECT_EQ(ReadFile(listings[1]), first);
    EXPECT_EQ(f.State.CurrentMasterToc.VolumeLabel, fromDrive.VolumeLabel);
    EXPECT_EQ(f.State.CurrentMasterToc.EntryCount, 3);
    EXPECT_EQ(f.State.CurrentMasterToc.UsedBytes, fromDrive.UsedBytes);
    EXPECT_EQ(f.State.CurrentEntry.EndSector, 40);
    EXPECT_TRUE(errors.shown.isEmpty());
}

}  // namespace
}  // namespace gpscard::testing
