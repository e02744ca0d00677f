// The drive search ("Automatisch") in the window: the drives read in turn
// until one holds a logger's card.
#include <gtest/gtest.h>

#include "fixtures/card_image_builder.h"
#include "support/form_fixture.h"

namespace gpscard::testing {
namespace {

using fixtures::CardImageBuilder;
using fixtures::FixtureEntry;

// Builds the bytes of a card image with `entries` identical BILDER entries of 700 bytes each. The
// label tells a test whose card a report came from, and the count can be checked against
// EntryCount.
QByteArray Card(const QByteArray& label, int entries) {
    CardImageBuilder builder;
    builder.Label(label);
    for (int n = 0; n < entries; ++n) {
        builder.Add(fixtures::NamedEntry("BILDER", {}).Content(QByteArray(700, 'x')));
    }
    return builder.Build();
}

class DriveSearchFormTest : public FormTest {
protected:
    // Adds the item to the drive list alone, with no file written behind it, so the search meets a
    // drive it cannot read. The text is the whole item, a suffix such as " [system]" included.
    void AddUnreadable(const QString& text) {
        drives.items.push_back(DriveItem{text, DriveKind::Fixed, {}});
    }
};

TEST_F(DriveSearchFormTest, PassesOverDrivesWithoutACardAndStopsAtTheCard) {
    AddUnreadable(dir.filePath("fehlt") + " [system]");
    AddDrive("leer", QByteArray(8 * 512, '\0'), false);
    // Entries, but no bytes in use.
    AddDrive("nichts_belegt", CardImageBuilder().UsedBytes(0).Add(FixtureEntry{}).Build(), false);
    const QString card = AddDrive("karte", Card("GEFUNDEN", 2), false);
    AddDrive("danach", Card("ZWEITE", 1), false);
    // The selection starts on "danach", item 4, which holds a card too. A search that began at the
    // selected item would report ZWEITE; the expected stop at item 3 shows that it begins at item
    // 0.
    drives.initial = 4;
    TForm1& f = Form();
    f.Memo1.Add("davor");
    UserClick(f.Button11);

    EXPECT_EQ(f.DriveComboBox1.ItemIndex(), 3);
    EXPECT_EQ(f.DriveComboBox1.Text(), card);
    // Every passed-over drive emptied the memo; the card's report stands alone.
    ASSERT_EQ(f.Memo1.Count(), 7);
    EXPECT_EQ(f.Memo1.Lines()[0], "Datentraegerbezeichnung: GEFUNDEN");
    EXPECT_EQ(f.Memo1.Lines()[3], "Anzahl der Eintraege: 2 Eintraege");
    EXPECT_EQ(f.State.CurrentMasterToc.EntryCount, 2);
    EXPECT_FALSE(f.State.FastReadLatch);
    EXPECT_TRUE(f.Button2.Visible());
    // Each item up to the card was tried, in order, and none after it.
    EXPECT_EQ(device.opened, (QStringList{dir.filePath("fehlt") + " [system]", dir.filePath("leer"),
                                          dir.filePath("nichts_belegt"), card}));
    EXPECT_TRUE(errors.shown.isEmpty());
}

TEST_F(DriveSearchFormTest, CardInTheFirstItemKeepsWhatTheMemoHeld) {
    AddDrive("karte", Card("ERSTE", 1));
    AddDrive("andere", Card("ANDERE", 1), false);
    TForm1& f = Form();
    f.Memo1.Add("davor");
    UserClick(f.Button11);
    EXPECT_EQ(f.DriveComboBox1.ItemIndex(), 0);
    // One line from before plus the seven of the card's report: no drive was passed over, so
    // nothing emptied the memo.
    ASSERT_EQ(f.Memo1.Count(), 8);
    EXPECT_EQ(f.Memo1.Lines()[0], "davor");
    EXPECT_EQ(f.Memo1.Lines()[1], "Datentraegerbezeichnung: ERSTE");
}

TEST_F(DriveSearchFormTest, WithoutACardTheLastItemStaysSelectedAndTheMemoEmpty) {
    AddUnreadable("/nonexistent/a");
    AddDrive("leer", QByteArray(4 * 512, '\0'));
    // Puts the selection on the unreadable item, so Button2 below reads a drive without a card.
    drives.initial = 0;
    TForm1& f = Form();
    f.Memo1.Add("davor");
    UserClick(f.Button2);  // the latch hides the button
    // Makes sure the button is hidden first; otherwise the visibility check at the end would prove
    // nothing.
    ASSERT_FALSE(f.Button2.Visible());
    UserClick(f.Button11);
    EXPECT_EQ(f.DriveComboBox1.ItemIndex(), 1);
    EXPECT_EQ(f.Memo1.Count(), 0);
    EXPECT_FALSE(f.State.FastReadLatch);
    EXPECT_TRUE(f.Button2.Visible());
    EXPECT_TRUE(errors.shown.isEmpty());
}

TEST_F(DriveSearchFormTest, ReadsTheFirstItemAfreshThoughTheLatchIsSet) {
    AddUnreadable("/nonexistent/a");
    AddDrive("karte", Card("KARTE", 3));  // selected at start
    TForm1& f = Form();
    UserClick(f.Button2);
    ASSERT_TRUE(f.State.FastReadLatch);
    ASSERT_EQ(f.State.CurrentMasterToc.EntryCount, 3);
    UserClick(f.Button11);
    // Had the latch kept the card's Master-TOC, the search would stop at item 0.
    EXPECT_EQ(f.DriveComboBox1.ItemIndex(), 1);
    ASSERT_EQ(f.Memo1.Count(), 7);
    EXPECT_EQ(f.Memo1.Lines()[0], "Datentraegerbezeichnung: KARTE");
}

TEST_F(DriveSearchFormTest, WithAnImageLoadedItStopsAtTheFirstItem) {
    AddUnreadable("/nonexistent/a");
    AddDrive("leer", QByteArray(4 * 512, '\0'), false);
    const QString image = WriteFile("karte.img", Card("IMAGE", 2));
    TForm1& f = Form();
    LoadImage(image);
    ASSERT_TRUE(f.State.ImageMode);
    UserClick(f.Button11);
    // Item 0 cannot be read, yet the search stops there: the loaded image supplies the Master-TOC,
    // with its 2 entries and the label IMAGE.
    EXPECT_EQ(f.DriveComboBox1.ItemIndex(), 0);
    EXPECT_EQ(f.State.CurrentMasterToc.EntryCount, 2);
    ASSERT_EQ(f.Memo1.Count(), 7);
    EXPECT_EQ(f.Memo1.Lines()[0], "Datentraegerbezeichnung: IMAGE");
    EXPECT_FALSE(f.State.FastReadLatch);
}

TEST_F(DriveSearchFormTest, NoItemsChangesNothingButTheLatch) {
    TForm1& f = Form();
    f.Memo1.Add("davor");
    // Set by hand, as no drive is there to be read; the search has to clear it even with an empty
    // list.
    f.State.FastReadLatch = true;
    UserClick(f.Button11);
    EXPECT_FALSE(f.State.FastReadLatch);
    EXPECT_EQ(f.Memo1.Lines(), QByteArrayList{"davor"});
    EXPECT_EQ(f.DriveComboBox1.ItemIndex(), -1);
}

}  // namespace
}  // namespace gpscard::testing
