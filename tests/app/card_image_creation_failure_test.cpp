/*
 * Puts the image creation command through bad sectors, a drive that ends too soon, odd end values
 * in the last entry, and files that can't be created or written. Unreadable sectors don't stop the
 * copy: zeros take their place and the status line reports them. A range that makes no sense or a
 * file that can't be created ends the command with an error message, while a failed write is told
 * in the status line alone. The loops drop the form after each case so that the next one starts
 * with fresh fields and its own drive.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "card_tools/tool_cards.h"
#include "image_creation_fixture.h"
#include "support/file_size_limit.h"

namespace gpscard::testing {
namespace {

using fixtures::CardImageBuilder;
using fixtures::FixtureEntry;

// Sector numbers count from 1, so sector n starts at byte (n - 1) * 512. Sectors 2 and 3 must stay
// readable, since the Master-TOC and the last entry come from there and the copy would not start
// without them.
TEST_F(ImageCreationTest, UnreadableSectorsBecomeZerosAndAreCounted) {
    const QByteArray card = ThreeEntryCard().Build();
    AddDrive("karte_dev", card);
    watchingDialogs.answers.push_back(dir.filePath("karte"));
    reader.failing = {1, 20, 21, 41};
    TForm1& f = WatchedForm();
    UserClick(f.Button8);

    QByteArray expected = card.left(kThreeEntryImageSize);
    expected.replace(0, 512, QByteArray(512, '\0'));
    // Sectors 20 and 21 are neighbours and make one gap of 1024 bytes, but they count as two in
    // the status line.
    expected.replace(19 * 512, 1024, QByteArray(1024, '\0'));
    // Only 299 bytes of sector 41 belong to the image, so only these are zeroed; the image does
    // not grow to a full sector.
    expected.replace(40 * 512, 299, QByteArray(299, '\0'));
    EXPECT_EQ(ReadFile("karte.img"), expected);
    EXPECT_EQ(f.StatusBar1.SimpleText(),
              "Imageerstellung beendet - 4 Sektoren konnten nicht gelesen werden und wurden mit "
              "Nullen gefüllt.");
    EXPECT_EQ(f.ProgressBar1.Position(), 41);
    EXPECT_TRUE(errors.shown.isEmpty());
}

// The tables lie within the 30 whole sectors that are left, so the command still plans 41 sectors
// and meets the end of the drive while copying. The image stops at 32 * 512 = 16384 bytes instead
// of 20779.
TEST_F(ImageCreationTest, DriveShorterThanTheCardEndsTheImageAtTheDrivesEnd) {
    const QByteArray card = ThreeEntryCard().Build();
    AddDrive("karte_dev", card.left(30 * 512 + 100));  // sector 31 ends early
    Answer("karte");
    TForm1& f = Form();
    UserClick(f.Button8);
    // Sector 31, held in part, and 32, the first past the end, read as
    // zeros; the sectors after them are not made up.
    const QByteArray expected = card.left(30 * 512) + QByteArray(2 * 512, '\0');
    // The 100 bytes the drive does hold of sector 31 are not kept; the whole sector becomes zeros.
    EXPECT_EQ(ReadFile("karte.img"), expected);
    EXPECT_EQ(f.StatusBar1.SimpleText(),
              "Imageerstellung beendet - Sektoren ab 33 liegen hinter dem Ende des Quellmediums "
              "und fehlen im Image.");
}

// The image takes endSector whole sectors plus endSegmentBytes - 1 bytes of the next, held between
// 0 and 512. So 300 adds 299, both 1 and 0 add nothing, and 513 and 5000 both add one full sector.
// With endSector -1 there are 0 sectors to copy and the file is empty; -2 would make the progress
// bar's maximum -1, which is refused.
TEST_F(ImageCreationTest, LastSectorFollowsTheSegmentEnd) {
    const struct {
        int32_t endSector, endSegmentBytes;
        qint64 size;  // -1: refused before a file exists
    } cases[] = {
        {40, 300, 40 * 512 + 299},
        {40, 1, 40 * 512},
        {40, 0, 40 * 512},
        {40, 512, 40 * 512 + 511},
        {40, 513, 41 * 512},
        {40, 5000, 41 * 512},
        {0, 2, 1},
        {-1, 300, 0},
        {-2, 300, -1},
    };
    const QByteArray filler = Pattern(50 * 512, 4);
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.endSector << " " << c.endSegmentBytes);
        FixtureEntry last = NumberedEntry(2);
        last.endSector = c.endSector;
        last.endSegmentBytes = c.endSegmentBytes;
        // The filler covers sectors 4 to 53, so the bytes around the cut in sector 41 come from
        // the pattern and not from padding.
        const QByteArray card =
            ListedCard(1).Add(last).PutBytes(3 * 512, filler).MinimumSectors(60).Build();
        drives.items.clear();
        AddDrive("karte_dev", card);
        Answer("karte");
        TForm1& f = Form();
        UserClick(f.Button8);
        if (c.size < 0) {
            EXPECT_EQ(errors.shown,
                      QStringList{"Eigenschaft TProgressBar außerhalb des gültigen Bereichs."});
            EXPECT_FALSE(QFile::exists("karte.img"));
            EXPECT_EQ(f.StatusBar1.SimpleText(), kStarting);
        } else {
            EXPECT_EQ(ReadFile("karte.img"), card.left(c.size));
            // One case expects an empty image, and empty content alone would not prove that the
            // file exists.
            EXPECT_TRUE(QFile::exists("karte.img"));
            EXPECT_EQ(f.StatusBar1.SimpleText(), kSucceeded);
            // The last case checks that no file appears, so the image of the case before must be
            // gone.
            QFile::remove("karte.img");
        }
        form.reset();
        errors.shown.clear();
    }
}

// The fields and the progress bar's maximum are set before the file is created, so they already
// show the range when the command fails; the position stays at 0 because no sector was copied.
TEST_F(ImageCreationTest, FileThatCannotBeCreatedEndsTheCommand) {
    AddDrive("karte_dev", ThreeEntryCard().Build());
    ASSERT_TRUE(QDir().mkdir("karte.img"));  // a folder of that name blocks the file
    Answer("karte");
    TForm1& f = Form();
    UserClick(f.Button8);
    EXPECT_EQ(errors.shown,
              QStringList{"Datei " + dir.filePath("karte.img") + " kann nicht erstellt werden."});
    EXPECT_EQ(f.StatusBar1.SimpleText(), kStarting);
    EXPECT_EQ(f.Edit1.Text(), "1");
    EXPECT_EQ(f.Edit2.Text(), "41");
    EXPECT_EQ(f.Edit4.Text(), "3");
    EXPECT_EQ(f.ProgressBar1.Max(), 41);
    EXPECT_EQ(f.ProgressBar1.Position(), 0);
}

// Both images are larger than the 4096 bytes allowed, 20779 bytes and over 358400. The small one
// takes all its sectors and fails only on closing, so the progress bar is full although the
// command failed. In both cases the earlier file of that name must survive unchanged.
TEST_F(ImageCreationTest, FailedWriteStopsTheCommandAndKeepsTheOldImage) {
    FixtureEntry big = NumberedEntry(1);
    big.content = Pattern(700 * 512, 1);
    const struct {
        const char* name;
        QByteArray card;
        bool stopsEarly;  // fails within the loop, not only when the file is closed
    } cases[] = {
        {"small card", ThreeEntryCard().Build(), false},
        {"large card", CardImageBuilder().Add(big).Build(), true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        drives.items.clear();
        AddDrive("karte_dev", c.card);
        const QByteArray old = Pattern(3000, 7);
        {
            QFile file("voll.img");
            ASSERT_TRUE(file.open(QIODevice::WriteOnly) && file.write(old) == old.size());
        }
        // Hidden entries are listed too, so that a temporary file left behind by the failed write
        // would be noticed.
        const QStringList before = QDir().entryList(QDir::AllEntries | QDir::Hidden);
        Answer("voll");
        TForm1& f = Form();
        {
            // The limit holds only for the click; the old image before it and the next case's card
            // file have to be written without it.
            const FileSizeLimit disk(4096);
            UserClick(f.Button8);
        }
        EXPECT_EQ(f.StatusBar1.SimpleText(),
                  "Imageerstellung abgebrochen - Die Imagedatei konnte nicht geschrieben werden.");
        EXPECT_TRUE(errors.shown.isEmpty());
        if (c.stopsEarly)
            EXPECT_LT(f.ProgressBar1.Position(), f.ProgressBar1.Max());
        else
            EXPECT_EQ(f.ProgressBar1.Position(), f.ProgressBar1.Max());
        EXPECT_EQ(ReadFile("voll.img"), old);
        EXPECT_EQ(QDir().entryList(QDir::AllEntries | QDir::Hidden), before);
        form.reset();
    }
}

}  // namespace
}  // namespace gpscard::testing
