// A card that claims more than its source holds: the loops over entries and
// the copies of sectors stop at the end of the card or image, say so once,
// and read everything within it exactly as before.

#include <gtest/gtest.h>

#include <QFile>

#include "fixtures/card_image_builder.h"
#include "support/form_fixture.h"

namespace gpscard::testing {
namespace {

using fixtures::CardImageBuilder;
using fixtures::FixtureEntry;

constexpr int32_t kMax = INT32_MAX;

FixtureEntry Entry(const QByteArray& folder, const QByteArray& file, float north, float east) {
    return fixtures::NamedEntry(folder, file).Time(9, 5, 30).Position(north, east, 500);
}

// Three entries in sector 3 and an empty sector 4: 2048 bytes, which hold
// the records of entries 1 to 16. Entry 17 starts at byte 2048.
CardImageBuilder FourSectorCard(int32_t entryCount) {
    CardImageBuilder card;
    card.EntryCount(entryCount)
        .MinimumSectors(4)
        .Add(Entry("INIT", "START", 48.0f, 11.0f))
        .Add(Entry("TEXT", "A", 48.5f, 11.5f))
        .Add(Entry("TEXT", "B", 49.0f, 12.0f));
    return card;
}

class SourceEndFormTest : public FormTest, public ::testing::WithParamInterface<bool> {
protected:
    // The card as a loaded image (parameter true) or as the selected drive.
    TForm1& Use(const QByteArray& card) { return UseCard(card, GetParam()); }
    QStringList Written(const QString& pattern) const { return FilesMatching(pattern); }
};

TEST_P(SourceEndFormTest, ListingOfAnAbsurdCountStopsAfterTheFirstEntryPastTheEnd) {
    TForm1& f = Use(FourSectorCard(kMax).Build());
    f.CheckBox1.SetChecked(true);
    UserClick(f.Button6);

    EXPECT_TRUE(errors.shown.isEmpty()) << errors.shown.join('|').toStdString();
    // 17 blocks of 13 lines: entry 17, the first past the end, reads as zeros.
    ASSERT_EQ(f.Memo1.Count(), 17 * 13);
    EXPECT_EQ(f.Memo1.Lines()[16 * 13], "TOC-Eintrag: 17");
    EXPECT_EQ(f.Memo1.Lines()[16 * 13 + 1], "Ordnername: ");
    EXPECT_EQ(f.Edit4.Text(), "18");
    EXPECT_EQ(f.StatusBar1.SimpleText(),
              "Einträge ab 17 liegen hinter dem Ende des Quellmediums - Lesen beendet.");
    const QStringList listings = Written("TOC_*.txt");
    ASSERT_EQ(listings.size(), 1);
    EXPECT_EQ(ReadFile(listings[0]).count("\r\n"), 17 * 13);
}

TEST_P(SourceEndFormTest, CountsTheSourceHoldsAreListedWhole) {
    // 16 entries all lie within; the 17th is the first past the end and is
    // read as before. Neither run leaves anything out, so neither says so.
    for (int32_t count : {16, 17}) {
        SCOPED_TRACE(count);
        form.reset();
        drives.items.clear();
        TForm1& f = Use(FourSectorCard(count).Build());
        f.CheckBox1.SetChecked(true);
        UserClick(f.Button6);
        EXPECT_EQ(f.Memo1.Count(), count * 13);
        EXPECT_EQ(f.StatusBar1.SimpleText(), "TOC Einträge wurden gespeichert.");
    }
}

TEST_P(SourceEndFormTest, GpsExportOfAnAbsurdCountKeepsItsPointsAndWritesItsFiles) {
    TForm1& f = Use(FourSectorCard(kMax).Build());
    UserClick(f.Button7);

    EXPECT_TRUE(errors.shown.isEmpty()) << errors.shown.join('|').toStdString();
    EXPECT_EQ(f.State.TrackPoints.PointCount, 2);  // the INIT entry gives none
    EXPECT_EQ(f.Memo2.Count(), 2);
    EXPECT_EQ(f.Memo1.Count(), 17 * 10);
    EXPECT_EQ(Written("GPS_*.gpx").size(), 1);
    EXPECT_EQ(Written("GPS_*.txt").size(), 1);
    EXPECT_EQ(f.StatusBar1.SimpleText(),
              "Einträge ab 17 liegen hinter dem Ende des Quellmediums - Lesen beendet.");
}

TEST_P(SourceEndFormTest, PictureExtractionOfAnAbsurdCountTakesThePicturesThatExist) {
    CardImageBuilder card;
    FixtureEntry picture = Entry("BILDER", "IMG", 1, 1);
    picture.content = QByteArray(700, 'p');
    FixtureEntry second = picture;
    second.file = "IMG2";
    card.EntryCount(kMax).Add(picture).Add(second);
    TForm1& f = Use(card.Build());
    f.CheckBox1.SetChecked(true);
    UserClick(f.Button4);

    EXPECT_TRUE(errors.shown.isEmpty()) << errors.shown.join('|').toStdString();
    EXPECT_EQ(Written("*.jpg").size(), 2);
    EXPECT_EQ(f.StatusBar1.SimpleText().section(' ', 0, 2), "Einträge ab 41");
}

TEST_P(SourceEndFormTest, PictureReachingFarPastTheEndEndsWithOneLine) {
    // Read sectors 4 to 6 are on the card; 7 is the first past its end.
    FixtureEntry e = Entry("BILDER", "WEIT", 1, 1);
    e.startSector = 3;
    e.endSector = kMax - 1;
    e.endSegmentBytes = 100;
    const QByteArray data(3 * 512, 'd');
    CardImageBuilder card;
    card.Add(e).MinimumSectors(6).PutBytes(3 * 512, data);
    TForm1& f = Use(card.Build());
    f.Edit6.SetText("1");
    f.Edit7.SetText("1");
    UserClick(f.Button4);

    EXPECT_TRUE(errors.shown.isEmpty()) << errors.shown.join('|').toStdString();
    ASSERT_EQ(f.Memo1.Count(), 12);
    EXPECT_EQ(f.Memo1.Lines()[10], "Sektor 7 konnte nicht gelesen werden.");
    EXPECT_EQ(f.Memo1.Lines()[11],
              "Sektoren 8 bis 2147483647 liegen au\xDF"
              "erhalb des Quellmediums und wurden nicht kopiert.");
    const QStringList files = Written("*.jpg");
    ASSERT_EQ(files.size(), 1);
    EXPECT_EQ(ReadFile(files[0]), data + QByteArray(512, '\0'));
}

TEST_P(SourceEndFormTest, PictureStartingFarBeforeTheStartEndsWithOneLine) {
    FixtureEntry e = Entry("BILDER", "VOR", 1, 1);
    e.startSector = INT32_MIN;  // read sector -2147483647
    e.endSector = 1;            // read sector 2, the Master-TOC
    e.endSegmentBytes = 11;
    const QByteArray card = CardImageBuilder().Add(e).Build();
    TForm1& f = Use(card);
    f.Edit6.SetText("1");
    f.Edit7.SetText("1");
    UserClick(f.Button4);

    EXPECT_TRUE(errors.shown.isEmpty()) << errors.shown.join('|').toStdString();
    ASSERT_EQ(f.Memo1.Count(), 12);
    EXPECT_EQ(f.Memo1.Lines()[10], "Sektor -2147483647 konnte nicht gelesen werden.");
    EXPECT_EQ(f.Memo1.Lines()[11],
              "Sektoren -2147483646 bis 0 liegen au\xDF"
              "erhalb des Quellmediums und wurden nicht kopiert.");
    const QStringList files = Written("*.jpg");
    ASSERT_EQ(files.size(), 1);
    EXPECT_EQ(ReadFile(files[0]), QByteArray(512, '\0') + card.left(512 + 10));
}

INSTANTIATE_TEST_SUITE_P(ImageAndDrive, SourceEndFormTest, ::testing::Bool(),
                         [](const auto& param_info) {
                             return std::string(param_info.param ? "Image" : "Drive");
                         });

TEST_F(FormTest, ImageCreationOfAnAbsurdLastSectorStopsAtTheDrivesEnd) {
    FixtureEntry e = Entry("BILDER", "LETZT", 1, 1);
    e.startSector = 5;
    e.endSector = kMax - 1;
    e.endSegmentBytes = 300;
    const QByteArray card = CardImageBuilder().Add(e).MinimumSectors(8).FillByte('f').Build();
    AddDrive("card_dev", card);
    dialogs.answers.push_back(dir.filePath("kopie"));
    TForm1& f = Form();
    UserClick(f.Button8);

    EXPECT_TRUE(errors.shown.isEmpty()) << errors.shown.join('|').toStdString();
    EXPECT_EQ(ReadFile("kopie.img"), card + QByteArray(512, '\0'));
    EXPECT_EQ(f.StatusBar1.SimpleText(),
              "Imageerstellung beendet - Sektoren ab 10 liegen hinter dem Ende des Quellmediums "
              "und fehlen im Image.");
}

}  // namespace
}  // namespace gpscard::testing
