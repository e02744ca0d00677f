// Changing the sector source: loading and unloading an image, picking
// another drive. The next command reads the new source's Master-TOC.

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <functional>

#include "card_tools/tool_cards.h"
#include "support/form_fixture.h"

namespace gpscard::testing {
namespace {

using fixtures::CardImageBuilder;

// Cards made here differ in their number of entries, so the EntryCount read back tells which
// source a Master-TOC came from.
QByteArray CardOf(int entries) {
    CardImageBuilder card;
    for (int n = 1; n <= entries; ++n) card.Add(NumberedEntry(n));
    return card.Build();
}

class SourceChangeTest : public FormTest {
protected:
    // Stands in for the user choosing an entry in the drive list. Qt emits `activated` only for a
    // user's choice, also when the same entry is chosen again, so setting the index alone would
    // not count as a pick and the signal is emitted by hand.
    void PickDrive(int index) {
        auto* combo = static_cast<QComboBox*>(Form().DriveComboBox1.widget());
        combo->setCurrentIndex(index);
        emit combo->activated(index);
    }
};

// `latchCleared` stands for two things at once: the latch is down and Button2 is visible again.
// Where it is false, both stay as the first read left them.
struct ChangeCase {
    const char* name;
    bool imageFirst;               // an image is loaded before the latch is set
    std::function<void()> change;  // the user's change of source
    bool latchCleared;
    int32_t entriesRead;  // EntryCount of the next Master-TOC read
};

// Drive a holds 3 entries, drive b 5 and the image 7. Unloading the image leads back to drive a,
// hence 3. Selecting drive b from code changes what is read, hence 5, yet leaves the latch set
// because no user picked it.
TEST_F(SourceChangeTest, ChangingTheSourceClearsTheLatch) {
    AddDrive("karte_a", CardOf(3));
    AddDrive("karte_b", CardOf(5), false);
    const QString image = WriteFile("karte.img", CardOf(7));
    const ChangeCase cases[] = {
        {"load an image", false,
         [&] {
             dialogs.answers.push_back(image);
             UserClick(Form().Button9);
         },
         true, 7},
        {"unload the image", true, [this] { UserClick(Form().Button10); }, true, 3},
        {"pick another drive", false, [this] { PickDrive(1); }, true, 5},
        {"pick the same drive", false, [this] { PickDrive(0); }, false, 3},
        {"select a drive from code", false, [this] { Form().DriveComboBox1.SetItemIndex(1); },
         false, 5},
    };
    for (const ChangeCase& c : cases) {
        SCOPED_TRACE(c.name);
        // The cases call Form() only when `change` runs, so they act on the form built here and
        // not on one already destroyed.
        form.reset();
        TForm1& f = Form();
        if (c.imageFirst) {
            dialogs.answers.push_back(image);
            UserClick(f.Button9);
            ASSERT_TRUE(f.State.ImageMode);
        }
        // Reading the Master-TOC sets the latch and hides Button2, the state that each change then
        // starts from.
        UserClick(f.Button2);
        ASSERT_TRUE(f.State.FastReadLatch);
        ASSERT_FALSE(f.Button2.Visible());
        c.change();
        EXPECT_EQ(f.State.FastReadLatch, !c.latchCleared);
        EXPECT_EQ(f.Button2.Visible(), c.latchCleared);
        // In the two cases that keep the latch it is put down by hand, so the click below reads
        // from the source now selected.
        f.State.FastReadLatch = false;
        UserClick(f.Button2);
        EXPECT_EQ(f.State.CurrentMasterToc.EntryCount, c.entriesRead);
    }
}

// The image has one entry and the drive's card three. If the image's latched table outlived the
// unloading, the copy would not end where the drive's last file ends.
TEST_F(SourceChangeTest, ImageCreationAfterUnloadingReadsTheDrivesTables) {
    const QByteArray card = ThreeEntryCard().Build();
    AddDrive("karte_dev", card);
    TForm1& f = Form();
    LoadImage(WriteFile("klein.img", CardOf(1)));
    UserClick(f.Button2);  // the image's Master-TOC, latched
    UserClick(f.Button10);
    dialogs.answers.push_back(dir.filePath("kopie"));
    UserClick(f.Button8);
    EXPECT_EQ(f.StatusBar1.SimpleText(), "Imageerstellung wurde erfolgreich beendet.");
    EXPECT_EQ(ReadFile(dir.filePath("kopie.img")), card.left(kThreeEntryImageSize));
}

// Descriptors of this process open on `path`.
int OpenDescriptors(const QString& path) {
    // Links in /proc/self/fd show resolved paths, so `path` is resolved too. The file must exist,
    // because a missing one has an empty canonical path.
    const QString target = QFileInfo(path).canonicalFilePath();
    int count = 0;
    // QDir::System also lists links whose target is no ordinary file, such as pipes and sockets.
    const QStringList fds =
        QDir(QStringLiteral("/proc/self/fd")).entryList(QDir::AllEntries | QDir::System);
    for (const QString& fd : fds)
        if (QFile::symLinkTarget(QStringLiteral("/proc/self/fd/") + fd) == target) ++count;
    return count;
}

// The loaded image is kept open through one descriptor between commands, and unloading must close
// it.
TEST_F(SourceChangeTest, UnloadingLetsGoOfTheFile) {
    const QString image = WriteFile("karte.img", CardOf(2));
    TForm1& f = Form();
    LoadImage(image);
    EXPECT_EQ(OpenDescriptors(image), 1);
    UserClick(f.Button10);
    EXPECT_EQ(OpenDescriptors(image), 0);
    EXPECT_FALSE(f.State.ImageMode);
}

}  // namespace
}  // namespace gpscard::testing
