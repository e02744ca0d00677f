/*
 * Clicks the form's button that reads the Master-TOC, and those that load and unload an image, and
 * checks what reaches the memo, the form's state and the buttons. Cards are built byte by byte and
 * placed as a drive or an image file, mostly with a different entry count each, so that the count
 * tells which source was read. A drive has to be added before the form is made. A successful or
 * failed read sets FastReadLatch, and while it is set a further click reads nothing, so tests that
 * read again clear it first.
 */
#include <gtest/gtest.h>

#include <QFile>

#include "support/form_fixture.h"

namespace gpscard::testing {
namespace {

// A card of `sectors` sectors whose Master-TOC holds the label and numbers.
QByteArray CardBytes(const QByteArray& label, std::array<int32_t, 6> numbers, int sectors = 4) {
    // All bytes start as zero, which pads a short label and leaves the other sectors blank. The
    // Master-TOC sits in the second sector, so `sectors` must be at least 2.
    QByteArray card(sectors * 512, '\0');
    char* toc = card.data() + 512;
    // The label field has 16 bytes: a longer label is cut there, a shorter one keeps zeros behind
    // it.
    std::memcpy(toc, label.constData(), std::min<qsizetype>(16, label.size()));
    for (int i = 0; i < 6; ++i) {
        // Made unsigned so that a negative number splits into its two's complement bytes: -5
        // becomes 0xFFFFFFFB.
        const auto v = static_cast<uint32_t>(numbers[static_cast<size_t>(i)]);
        // Lowest byte first, four bytes a number, right behind the label. The order is size, used
        // bytes, entries, folders, first and last TOC segment; the entry count, i = 2, thus lies
        // at bytes 24 to 27, and 4096 is stored as 00 10 00 00.
        for (int b = 0; b < 4; ++b) toc[16 + 4 * i + b] = static_cast<char>((v >> (8 * b)) & 0xFF);
    }
    return card;
}

// The label line ends in a space because the label behind it is empty.
const QByteArrayList kZeroReport = {
    "Datentraegerbezeichnung: ",   "Datentraegergroesse: 0 Bytes",
    "Belegter Speicher: 0 Bytes",  "Anzahl der Eintraege: 0 Eintraege",
    "Anzahl der Ordner: 0 Ordner", "Beginn der TOC: 0 Segment",
    "Ende der TOC: 0 Segment"};

class MasterTocCommandTest : public FormTest {};

TEST_F(MasterTocCommandTest, ReportsTheDriveAndSetsTheLatch) {
    // The size of -5 shows that the numbers are read and reported as signed.
    AddDrive("card", CardBytes("CARD", {-5, 4096, 12, 2, 3, 4}));
    TForm1& f = Form();
    // This line has to survive: the report is appended to the memo and does not replace its
    // content.
    f.Memo1.Add("davor");
    UserClick(f.Button2);
    const QByteArrayList expected = {"davor",
                                     "Datentraegerbezeichnung: CARD",
                                     "Datentraegergroesse: -5 Bytes",
                                     "Belegter Speicher: 4096 Bytes",
                                     "Anzahl der Eintraege: 12 Eintraege",
                                     "Anzahl der Ordner: 2 Ordner",
                                     "Beginn der TOC: 3 Segment",
                                     "Ende der TOC: 4 Segment"};
    EXPECT_EQ(f.Memo1.Lines(), expected);
    EXPECT_EQ(f.State.CurrentMasterToc.EntryCount, 12);
    // The state keeps all 16 bytes with their zeros, while the report stops at the first zero. The
    // length is passed because the constructor would otherwise stop there as well.
    EXPECT_EQ(f.State.CurrentMasterToc.VolumeLabel, QByteArray("CARD\0\0\0\0\0\0\0\0\0\0\0\0", 16));
    EXPECT_TRUE(f.State.FastReadLatch);
    EXPECT_FALSE(f.Button2.Visible());
}

TEST_F(MasterTocCommandTest, SecondRunWithTheLatchSetDoesNothing) {
    const QString card = AddDrive("card", CardBytes("CARD", {1, 1, 12, 1, 3, 3}));
    TForm1& f = Form();
    f.Button2.Click();
    // Another card in the reader meanwhile: the latch keeps the old one.
    WriteFile("card", CardBytes("NEU", {1, 1, 99, 1, 3, 3}));
    f.Button2.Click();
    // Seven lines are one report; a second read would have made it 14 and changed the entry count
    // to 99.
    EXPECT_EQ(f.Memo1.Count(), 7);
    EXPECT_EQ(f.State.CurrentMasterToc.EntryCount, 12);
}

TEST_F(MasterTocCommandTest, UnreadableDriveReportsZeros) {
    drives.items.push_back(DriveItem{"/dev/sda [system]", DriveKind::Fixed, "/dev/sda"});
    drives.initial = 0;
    TForm1& f = Form();
    UserClick(f.Button2);
    // A drive that can't be read gives a report of zeros and no error box, and it sets the latch
    // like a good read.
    EXPECT_EQ(f.Memo1.Lines(), kZeroReport);
    EXPECT_TRUE(f.State.FastReadLatch);
    EXPECT_TRUE(errors.shown.isEmpty());
}

// The drive has 3 entries and the image 7, so EntryCount shows which of them a click has read.
TEST_F(MasterTocCommandTest, ImageLoadReadsTheImageAndUnloadGoesBackToTheDrive) {
    AddDrive("drive", CardBytes("DRIVE", {1, 1, 3, 1, 3, 3}));
    const QString image = WriteFile("karte.img", CardBytes("IMAGE", {1, 1, 7, 1, 3, 3}));
    TForm1& f = Form();
    dialogs.answers.push_back(image);
    UserClick(f.Button9);
    EXPECT_EQ(dialogs.titles, QStringList{"Imagedatei öffnen"});
    EXPECT_EQ(dialogs.filters, QStringList{"Imagedateien|*.img"});
    EXPECT_TRUE(f.State.ImageMode);
    EXPECT_EQ(f.Edit8.Text(), image);
    EXPECT_FALSE(f.Button8.Visible());
    EXPECT_FALSE(f.Button9.Visible());
    EXPECT_TRUE(f.Button10.Visible());
    EXPECT_TRUE(f.Button2.Visible());

    UserClick(f.Button2);
    EXPECT_EQ(f.State.CurrentMasterToc.EntryCount, 7);
    EXPECT_EQ(f.Memo1.Lines()[0], "Datentraegerbezeichnung: IMAGE");

    UserClick(f.Button10);
    EXPECT_FALSE(f.State.ImageMode);
    EXPECT_TRUE(f.Edit8.Text().isEmpty());
    EXPECT_TRUE(f.Button8.Visible());
    EXPECT_TRUE(f.Button9.Visible());
    EXPECT_FALSE(f.Button10.Visible());

    // Reading the image has set the latch; left set, the next click would keep the image's 7
    // entries.
    f.State.FastReadLatch = false;
    UserClick(f.Button2);
    EXPECT_EQ(f.State.CurrentMasterToc.EntryCount, 3);
}

TEST_F(MasterTocCommandTest, ConfirmedDialogMovesTheCurrentDirectory) {
    ASSERT_TRUE(QDir(dir.path()).mkpath("bilder/karten"));
    const QString image = WriteFile("bilder/karten/k.img", CardBytes("K", {1, 1, 1, 1, 3, 3}));
    TForm1& f = Form();
    dialogs.answers.push_back(image);
    UserClick(f.Button9);
    // The current directory is reported with symbolic links resolved, and the temporary folder may
    // lie behind one, so the expected path is resolved too.
    EXPECT_EQ(QDir::currentPath(), QDir(dir.filePath("bilder/karten")).canonicalPath());
}

TEST_F(MasterTocCommandTest, CancelledDialogChangesNothing) {
    TForm1& f = Form();
    UserClick(f.Button9);
    EXPECT_FALSE(f.State.ImageMode);
    EXPECT_TRUE(f.Button9.Visible());
    EXPECT_TRUE(f.Edit8.Text().isEmpty());
}

TEST_F(MasterTocCommandTest, ImageThatCannotBeOpenedShowsTheOpenError) {
    const QString missing = dir.filePath("fehlt.img");
    TForm1& f = Form();
    dialogs.answers.push_back(missing);
    UserClick(f.Button9);
    EXPECT_EQ(errors.shown, QStringList{"Datei " + missing + " kann nicht geöffnet werden."});
    EXPECT_FALSE(f.State.ImageMode);
    EXPECT_TRUE(f.Button9.Visible());
    EXPECT_FALSE(f.Button10.Visible());
    // The path field is filled even though the load failed and the form stays in drive mode.
    EXPECT_EQ(f.Edit8.Text(), missing);
}

TEST_F(MasterTocCommandTest, EmptyAndShortImagesLoadAndReadAsZeros) {
    // The label starts at byte 512. Images of 0 and 1 bytes end before it and read as zeros; one
    // of 700 bytes ends within the second sector but still holds the whole label.
    for (int size : {0, 1, 700}) {
        const QString image = WriteFile(QString("k%1.img").arg(size), QByteArray(size, '\x07'));
        // Each size gets a new form, since a loaded image hides the load button.
        TForm1 f(FormServices{&dialogs, &errors, &ticks, &drives, &device});
        dialogs.answers.push_back(image);
        f.RunUserEvent([&] { f.Button9.Click(); });
        ASSERT_TRUE(f.State.ImageMode) << size;
        EXPECT_EQ(f.State.Image->ByteCount(), size);
        f.RunUserEvent([&] { f.Button2.Click(); });
        const QByteArray expectedLabel =
            size == 700 ? QByteArray(16, '\x07') : QByteArray(16, '\0');
        EXPECT_EQ(f.State.CurrentMasterToc.VolumeLabel, expectedLabel) << size;
        QDir::setCurrent(dir.path());
    }
    EXPECT_TRUE(errors.shown.isEmpty());
}

TEST_F(MasterTocCommandTest, DeviceStaysOpenForOneUserEventOnly) {
    AddDrive("card", CardBytes("CARD", {1, 1, 12, 1, 3, 3}));
    TForm1& f = Form();
    f.RunUserEvent([&] {
        for (int i = 0; i < 5; ++i) {
            // With the latch left set, the later clicks would read nothing, and a single open
            // would prove nothing.
            f.State.FastReadLatch = false;
            f.Button2.Click();
        }
    });
    EXPECT_EQ(device.opens, 1);
    UserClick(f.Button5);
    f.State.FastReadLatch = false;
    UserClick(f.Button2);
    // The first five reads shared one open. The device was closed when that event ended, so a read
    // in a later event has to open it again.
    EXPECT_EQ(device.opens, 2);
}

}  // namespace
}  // namespace gpscard::testing
