// "GPS-Daten in Bilder schreiben" in the window: "Bilder lesen" writes
// tagged pictures, with the time as the card stores it; unchecked, or for
// the display file, the pictures stay the card's bytes.
#include <gtest/gtest.h>

#include <QCheckBox>

#include "geo/geotag.h"
#include "geo/geotag_report.h"
#include "geo/place_tags.h"
#include "pictures/picture_cards.h"
#include "pictures/picture_names.h"

namespace gpscard::testing {
namespace {

FixtureEntry Located(const FixtureEntry& e, float north, float east) {
    return e.Position(north, east, 431.5f).Date(24, 12, 25);
}

class GeotagFormTest : public PictureFormTest {
protected:
    void SetUp() override {
        PictureFormTest::SetUp();
        // 23:30 universal time: the window's hour conversion (on at start)
        // makes it 0 h, which must not reach the tags.
        tagged = Located(PictureEntry("IMG1", QuadrantJpeg(32, 16), 23, 30, 5), -33.5f, 151.25f);
        noFix = Located(PictureEntry("IMG2", QuadrantJpeg(16, 16), 10, 0, 0), 0.0f, 0.0f);
        notJpeg = Located(PictureEntry("IMG3", QByteArray(700, 'x'), 10, 1, 0), 48.0f, 11.0f);
        card.Add(fixtures::NamedEntry("INIT", "START")).Add(tagged).Add(noFix).Add(notJpeg);
    }
    // The files "Bilder lesen" writes for the three pictures, in order.
    QByteArrayList Extract(bool geotag) {
        UseImage(card);
        TForm1& f = Form();
        f.CheckBox1.SetChecked(true);
        if (geotag) UserCheck(f.CheckBox8, true);
        UserClick(f.Button4);
        EXPECT_TRUE(errors.shown.isEmpty()) << errors.shown.join('|').toStdString();
        QByteArrayList files;
        for (const char* prefix : {"IMG1_", "IMG2_", "IMG3_"}) {
            const QStringList names = FilesMatching(QString::fromLatin1(prefix) + "*.jpg");
            EXPECT_EQ(names.size(), 1) << prefix;
            files << ReadFile(names.value(0));
        }
        return files;
    }

    CardImageBuilder card;
    FixtureEntry tagged, noFix, notJpeg;
};

TEST_F(GeotagFormTest, UncheckedAtStartInFreeSpaceOfTheWindow) {
    TForm1& f = Form();
    EXPECT_FALSE(f.CheckBox8.Checked());
    EXPECT_TRUE(f.CheckBox8.Visible());
    const auto* box = qobject_cast<QCheckBox*>(f.CheckBox8.widget());
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->text(), QStringLiteral("GPS-Daten in Bilder schreiben"));
    // Its caption fits, and it covers no other control, shown or hidden.
    EXPECT_GE(box->width(), box->sizeHint().width());
    EXPECT_EQ(ControlsCoveredBy(f, box).join(u'|').toStdString(), "");
}

TEST_F(GeotagFormTest, UncheckedThePicturesStayTheCardsBytes) {
    const QByteArrayList files = Extract(false);
    EXPECT_EQ(files, QByteArrayList({*tagged.content, *noFix.content, *notJpeg.content}));
}

TEST_F(GeotagFormTest, CheckedWritesTheTagsOfTheStoredEntry) {
    const QByteArrayList files = Extract(true);
    // As gpscard-cli extract --geotag tags it: in the zone of its position,
    // with the place's names, here in German.
    PlaceSettings german;
    german.names = PlaceMap::Names::kGerman;
    const PlaceNames place = PlaceAt(PlaceMap::Installed(), -33.5, 151.25, german);
    EXPECT_EQ(place.country, u"Australien");
    EXPECT_EQ(place.region, u"New South Wales");
    EXPECT_EQ(files[0], WritePlaceTags(GeotagJpeg(*tagged.content, fixtures::StoredEntry(tagged),
                                                  QTimeZone("Australia/Sydney"))
                                           .bytes,
                                       place, false));
    EXPECT_TRUE(files[0].contains("Australien"));
    EXPECT_NE(files[0], *tagged.content);
    EXPECT_EQ(files[1], *noFix.content);
    EXPECT_EQ(files[2], *notJpeg.content);
    // The entries' report lines, then a line for each picture left untagged.
    const QByteArrayList lines = form->Memo1.Lines();
    EXPECT_EQ(
        lines.count(GeotagProblemLine(FilesMatching("IMG2_*.jpg").value(0), {"no_position", {}})),
        1);
    EXPECT_EQ(
        lines.count(GeotagProblemLine(FilesMatching("IMG3_*.jpg").value(0), {"not_jpeg", {}})), 1);
}

TEST_F(GeotagFormTest, TheDisplayFileIsNeverTagged) {
    UseImage(card);
    TForm1& f = Form();
    UserCheck(f.CheckBox8, true);
    SetRange("2", "2");
    UserCheck(f.CheckBox3, true);
    UserClick(f.Button4);
    EXPECT_TRUE(errors.shown.isEmpty()) << errors.shown.join('|').toStdString();
    EXPECT_EQ(ReadFile(kDisplayPictureName), *tagged.content);
}

}  // namespace
}  // namespace gpscard::testing
