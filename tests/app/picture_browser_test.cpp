/*
 * Switches picture browsing on and off through CheckBox3, moves the slider TrackBar1, and checks
 * what the form shows for the entry at that position: Scroll.jpg, the picture, the time and
 * position labels and the range fields. The cards are built so that the picture's size and the
 * stored time identify the entry. The drive has to be set before the form is made, and the options
 * before browsing is switched on, because the first switch-on already extracts an entry. The later
 * tests turn the picture with CheckBox6 and CheckBox7 and feed it content that can't be decoded.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <limits>

#include "pictures/picture_cards.h"
#include "support/decimal_separator_guard.h"

namespace gpscard::testing {
namespace {

// A card of `count` entries: pictures of distinct sizes at the positions
// given, "INIT" entries elsewhere. Entry n is stored at n h n min n s.
CardImageBuilder BrowserCard(int count, std::initializer_list<int> pictures) {
    CardImageBuilder card;
    // Counted from 1 like the slider's positions. Entry 2 becomes a picture of 32 x 16 pixels
    // stored at 2 h 2 min 2 s.
    for (int n = 1; n <= count; ++n) {
        const bool picture = std::find(pictures.begin(), pictures.end(), n) != pictures.end();
        FixtureEntry entry =
            picture ? PictureEntry("P" + QByteArray::number(n), QuadrantJpeg(16 + 8 * n, 16))
                    : fixtures::NamedEntry("INIT", "I");
        // The hour wraps at 24, so entry 50 is stored at 2 h 50 min. Minute and second don't wrap,
        // so `count` has to stay below 60 for valid times.
        entry.hour = static_cast<uint8_t>(n % 24);
        entry.minute = entry.second = static_cast<uint8_t>(n);
        card.Add(entry);
    }
    return card;
}

class BrowserTest : public PictureFormTest {
protected:
    // Shown hours as stored, so that the labels read like the card.
    TForm1& StoredHourForm() {
        TForm1& f = Form();
        f.CheckBox4.SetChecked(false);
        return f;
    }
    // Button2 is not among these, because the fast-read latch can hide it independently of
    // browsing.
    void ExpectEntryCommandsVisible(bool visible) {
        TForm1& f = Form();
        for (TButton* b : {&f.Button3, &f.Button4, &f.Button6, &f.Button7})
            EXPECT_EQ(b->Visible(), visible);
    }
};

TEST_F(BrowserTest, FirstSwitchOnSpansTheCardAndShowsEntryTwo) {
    UseDrive(BrowserCard(50, {1, 2, 3}));
    TForm1& f = StoredHourForm();
    UserCheck(f.CheckBox3, true);

    EXPECT_TRUE(errors.shown.isEmpty()) << errors.shown.join('|').toStdString();
    // The slider starts at 2 and not at 1, although entry 1 of this card is a picture as well; its
    // upper end is the entry count.
    EXPECT_EQ(f.TrackBar1.Min(), 2);
    EXPECT_EQ(f.TrackBar1.Max(), 50);
    EXPECT_EQ(f.TrackBar1.Position(), 2);
    EXPECT_EQ(f.Edit6.Text(), "2");
    EXPECT_EQ(f.Edit7.Text(), "2");
    EXPECT_EQ(FilesMatching("*.jpg"), QStringList{"Scroll.jpg"});
    // 16 + 8 * 2 = 32 pixels wide, so this is the picture of entry 2.
    EXPECT_EQ(f.Image1.Picture().size(), QSize(32, 16));
    // Hour and minute are filled up to two digits, the second is not.
    EXPECT_EQ(f.Label11.Caption(), "02:02:2");
    EXPECT_TRUE(f.StatusBar1.SimpleText().startsWith("Transferrate"));
    // Hidden while browsing; "Master-TOC lesen" also by the fast-read latch.
    for (TButton* b : {&f.Button2, &f.Button3, &f.Button4, &f.Button6, &f.Button7})
        EXPECT_FALSE(b->Visible());
}

TEST_F(BrowserTest, SwitchingOffAndOnAgainShowsNothingAnew) {
    UseDrive(BrowserCard(50, {2, 3}));
    TForm1& f = StoredHourForm();
    UserCheck(f.CheckBox3, true);
    UserCheck(f.CheckBox3, false);
    EXPECT_EQ(f.StatusBar1.SimpleText(), "Bildausgabe deaktiviert.");
    ExpectEntryCommandsVisible(true);
    EXPECT_TRUE(f.Button2.Visible());
    EXPECT_EQ(f.TrackBar1.Position(), 2);

    // While off the slider shows nothing.
    UserMove(3);
    EXPECT_EQ(f.Edit6.Text(), "2");
    EXPECT_EQ(f.Label11.Caption(), "02:02:2");
    // Back to the position last shown, so that switching on finds the slider where browsing left
    // it.
    UserMove(2);

    // The missing file and the caption "alt" are markers: showing the entry again would bring the
    // file back and replace the caption.
    ASSERT_TRUE(QFile::remove("Scroll.jpg"));
    f.Label11.SetCaption("alt");
    UserCheck(f.CheckBox3, true);
    EXPECT_EQ(f.StatusBar1.SimpleText(), "Bildausgabe aktiviert.");
    EXPECT_FALSE(QFile::exists("Scroll.jpg"));
    EXPECT_EQ(f.Label11.Caption(), "alt");
    ExpectEntryCommandsVisible(false);
}

TEST_F(BrowserTest, CardWithOneEntryShowsNothingUntilTheSliderMoves) {
    UseDrive(BrowserCard(1, {1}));
    TForm1& f = StoredHourForm();
    UserCheck(f.CheckBox3, true);
    // With a single entry the range can't start at 2. It stays at 0 to 1 with the slider at 0,
    // which is no entry, so nothing is extracted.
    EXPECT_EQ(f.TrackBar1.Min(), 0);
    EXPECT_EQ(f.TrackBar1.Max(), 1);
    EXPECT_EQ(f.TrackBar1.Position(), 0);
    EXPECT_FALSE(QFile::exists("Scroll.jpg"));
    EXPECT_TRUE(f.Label11.Caption().isEmpty());

    UserMove(1);
    // Entry 1 is 16 + 8 * 1 = 24 pixels wide.
    EXPECT_EQ(ReadFile("Scroll.jpg"), QuadrantJpeg(24, 16));
    EXPECT_EQ(f.Label11.Caption(), "01:01:1");
}

TEST_F(BrowserTest, FewerEntriesThanThePositionShowTheLastEntry) {
    UseDrive(BrowserCard(5, {5}));
    TForm1& f = StoredHourForm();
    UserMove(8);  // off: only the slider moves
    EXPECT_FALSE(QFile::exists("Scroll.jpg"));
    UserCheck(f.CheckBox3, true);
    // Position 8 lies past the card's five entries, so switching on pulls the slider back to 5 and
    // shows that entry, 16 + 8 * 5 = 56 pixels wide.
    EXPECT_EQ(f.TrackBar1.Position(), 5);
    EXPECT_EQ(f.TrackBar1.Min(), 2);
    EXPECT_EQ(f.TrackBar1.Max(), 5);
    EXPECT_EQ(ReadFile("Scroll.jpg"), QuadrantJpeg(56, 16));
    EXPECT_EQ(f.Label11.Caption(), "05:05:5");
}

TEST_F(BrowserTest, LaterCardWithFewerEntriesThanTheMinimumKeepsTheRange) {
    UseDrive(BrowserCard(5, {2}));
    TForm1& f = StoredHourForm();
    UserCheck(f.CheckBox3, true);
    UserCheck(f.CheckBox3, false);
    // The new card replaces the old one in the same drive file, while the form still has the old
    // entry count until its next read.
    WriteFile("card", BrowserCard(1, {1}).Build());
    UserClick(f.Button4);  // reads the new card's Master-TOC
    ASSERT_EQ(f.State.CurrentMasterToc.EntryCount, 1);
    UserCheck(f.CheckBox3, true);
    // An upper end of 1 would lie below the minimum of 2, so the range set for the first card
    // stays, and so does the position.
    EXPECT_EQ(f.TrackBar1.Min(), 2);
    EXPECT_EQ(f.TrackBar1.Max(), 5);
    EXPECT_EQ(f.TrackBar1.Position(), 2);
    EXPECT_TRUE(errors.shown.isEmpty()) << errors.shown.join('|').toStdString();
}

TEST_F(BrowserTest, EntryOfAnotherFolderSetsTheLabelsAndKeepsThePicture) {
    CardImageBuilder card = BrowserCard(2, {2});
    FixtureEntry init = fixtures::NamedEntry("INIT", "I");
    init.hour = 14;
    init.minute = 5;
    init.second = 7;
    init.north = -33.5f;
    init.east = 151.25f;
    init.altitude = -12.9f;
    // Appended behind the two entries of the card, so this is entry 3.
    card.Add(init);
    UseDrive(card);
    TForm1& f = StoredHourForm();
    UserCheck(f.CheckBox3, true);
    // Taken while entry 2 is shown, to prove below that neither the file nor the displayed picture
    // changes for an entry that isn't a picture.
    const QByteArray scroll = ReadFile("Scroll.jpg");
    const QImage shown = f.Image1.Picture();
    ASSERT_FALSE(scroll.isEmpty());

    UserMove(3);
    EXPECT_EQ(f.Label11.Caption(), "14:05:7");
    // The altitude loses its fraction toward zero: -12.9 becomes -12, where rounding would give
    // -13.
    EXPECT_EQ(f.Label12.Caption(), QString::fromUtf8("-33.5°N,   151.25°E,   -12m"));
    EXPECT_EQ(ReadFile("Scroll.jpg"), scroll);
    EXPECT_EQ(f.Image1.Picture(), shown);
    EXPECT_EQ(f.Edit6.Text(), "3");
    EXPECT_EQ(f.Edit7.Text(), "3");
}

// The values stored in an entry and the two label texts expected for it.
struct LabelCase {
    int hour, minute, second;
    float north, east, altitude;
    const char* time;
    const char* position;
};

TEST_F(BrowserTest, LabelsShowTimeAndPositionWithPointsInEveryLocale) {
    // Values a single-precision float holds exactly, so the texts are short.
    const LabelCase cases[] = {
        {8, 30, 45, 48.125f, 11.5f, 519.75f, "08:30:45", "48.125°N,   11.5°E,   519m"},
        {14, 5, 7, -33.5f, 0.25f, -12.9f, "14:05:7", "-33.5°N,   0.25°E,   -12m"},
        {0, 0, 0, 0.0f, -0.5f, 0.0f, "00:00:0", "0°N,   -0.5°E,   0m"},
    };
    // One filler entry puts the three cases at positions 2 to 4, since the slider of this card
    // starts at 2.
    CardImageBuilder card = BrowserCard(1, {});
    for (const LabelCase& c : cases) {
        FixtureEntry entry = fixtures::NamedEntry("INIT", "I");
        entry.hour = static_cast<uint8_t>(c.hour);
        entry.minute = static_cast<uint8_t>(c.minute);
        entry.second = static_cast<uint8_t>(c.second);
        entry.north = c.north;
        entry.east = c.east;
        entry.altitude = c.altitude;
        card.Add(entry);
    }
    UseDrive(card);
    TForm1& f = StoredHourForm();
    // Under a decimal comma a text formatted by the locale would read "48,125"; the labels must
    // keep the point.
    DecimalSeparatorGuard comma(',');
    UserCheck(f.CheckBox3, true);
    for (int i = 0; i < 3; ++i) {
        // Runs downward because switching on has already put the slider at 2, and a move to 2
        // would change nothing. The index runs along with it: position 4 belongs to cases[2],
        // position 2 to cases[0].
        UserMove(4 - i);  // entries 4, 3, 2
        const LabelCase& c = cases[2 - i];
        EXPECT_EQ(f.Label11.Caption(), c.time);
        EXPECT_EQ(f.Label12.Caption(), QString::fromUtf8(c.position));
    }
    EXPECT_TRUE(errors.shown.isEmpty()) << errors.shown.join('|').toStdString();
}

TEST_F(BrowserTest, AltitudeThatIsNoNumberEndsTheChangeAfterTheTime) {
    CardImageBuilder card = BrowserCard(2, {2});
    FixtureEntry broken = fixtures::NamedEntry("INIT", "I");
    broken.hour = 13;
    broken.minute = 4;
    broken.second = 5;
    // An altitude that is not a number can't be turned into whole metres, so building the position
    // text fails.
    broken.altitude = std::numeric_limits<float>::quiet_NaN();
    card.Add(broken);
    UseDrive(card);
    TForm1& f = StoredHourForm();
    UserCheck(f.CheckBox3, true);
    // The position of entry 2. It has to be there first, or an unchanged label would prove
    // nothing.
    const QString before = f.Label12.Caption();
    ASSERT_FALSE(before.isEmpty());

    UserMove(3);
    EXPECT_EQ(errors.shown, QStringList{QString::fromUtf8("Ungültige Gleitkommaoperation.")});
    // The time is set before the position, so it already belongs to entry 3 while the position
    // label still shows entry 2.
    EXPECT_EQ(f.Label11.Caption(), "13:04:5");
    EXPECT_EQ(f.Label12.Caption(), before);
    EXPECT_EQ(f.TrackBar1.Position(), 3);
}

TEST_F(BrowserTest, ErrorDuringTheFirstExtractionEndsTheSwitchOn) {
    UseDrive(BrowserCard(5, {2}));
    TForm1& f = StoredHourForm();
    // A directory of that name keeps the file from being created.
    ASSERT_TRUE(QDir().mkdir("Scroll.jpg"));
    UserCheck(f.CheckBox3, true);
    EXPECT_EQ(errors.shown, QStringList{"Datei Scroll.jpg kann nicht erstellt werden."});
    EXPECT_TRUE(f.CheckBox3.Checked());
    EXPECT_EQ(f.TrackBar1.Position(), 2);
    // The switch-on got as far as this message. The error came before the labels were set and the
    // entry commands hidden, so these are still visible while the box stays checked.
    EXPECT_EQ(f.StatusBar1.SimpleText(), "Bildausgabe aktiviert.");
    EXPECT_TRUE(f.Label11.Caption().isEmpty());
    ExpectEntryCommandsVisible(true);
}

// ------------------------------------------------------------- orientation

struct TurnCase {
    bool flip, mirror;
    // Quadrants are numbered row by row, 0 and 1 at the top, 2 and 3 at the bottom. A vertical
    // flip swaps the rows and gives {2, 3, 0, 1}; the mirror then swaps the columns and gives {3,
    // 2, 1, 0}.
    std::array<int, 4> seen;  // the source quadrant shown in each quadrant
};

// GoogleTest finds this overload by the argument's type and uses it to name the case in its
// output.
void PrintTo(const TurnCase& c, std::ostream* os) {
    *os << (c.flip ? "flip" : "as is") << (c.mirror ? " and mirror" : "");
}

class OrientationFormTest : public PictureFormTest,
                            public ::testing::WithParamInterface<TurnCase> {};

TEST_P(OrientationFormTest, TurnsTheDisplayPictureAsAsked) {
    const TurnCase& c = GetParam();
    const QByteArray picture = QuadrantJpeg(32, 32);
    // Switching on shows entry 2, so the card needs two entries. Both hold the same picture.
    UseDrive(CardImageBuilder().Add(PictureEntry("A", picture)).Add(PictureEntry("B", picture)));
    TForm1& f = Form();
    // The flip comes first because the mirror box is offered only with it, and both come before
    // the switch-on, which extracts the picture at once.
    UserCheck(f.CheckBox6, c.flip);
    UserCheck(f.CheckBox7, c.mirror);
    UserCheck(f.CheckBox3, true);

    EXPECT_TRUE(errors.shown.isEmpty()) << errors.shown.join('|').toStdString();
    const QByteArray scroll = ReadFile("Scroll.jpg");
    // Without a flip the file must equal the card's bytes. A turned picture is encoded anew, so
    // its bytes differ and only the quadrants can be compared.
    if (!c.flip) {
        EXPECT_EQ(scroll, picture);
    }
    const QImage written = QImage::fromData(scroll);
    ASSERT_EQ(written.size(), QSize(32, 32));
    ASSERT_EQ(f.Image1.Picture().size(), QSize(32, 32));
    for (int q = 0; q < 4; ++q) {
        EXPECT_EQ(QuadrantSeenAt(written, q), c.seen[static_cast<size_t>(q)]) << q;
        EXPECT_EQ(QuadrantSeenAt(f.Image1.Picture(), q), c.seen[static_cast<size_t>(q)]) << q;
    }
}

// A mirror without a flip is left out, since clearing the flip box clears the mirror box as well.
INSTANTIATE_TEST_SUITE_P(Turns, OrientationFormTest,
                         ::testing::Values(TurnCase{false, false, {0, 1, 2, 3}},
                                           TurnCase{true, false, {2, 3, 0, 1}},
                                           TurnCase{true, true, {3, 2, 1, 0}}));

TEST_F(BrowserTest, PictureOutputOffTurnsNothing) {
    const QByteArray picture = QuadrantJpeg(32, 32);
    UseDrive(CardImageBuilder().Add(PictureEntry("A", picture)));
    TForm1& f = Form();
    UserCheck(f.CheckBox6, true);
    UserCheck(f.CheckBox7, true);
    SetRange("1", "1");
    UserClick(f.Button4);
    const QStringList files = FilesMatching("*.jpg");
    ASSERT_EQ(files.size(), 1);
    // The turning belongs to browsing alone: with it off, the extraction command writes the stored
    // bytes although both boxes are checked.
    EXPECT_EQ(ReadFile(files[0]), picture);
}

TEST_F(BrowserTest, PictureTheDecoderRejectsEndsTheCommandUnturned) {
    const std::pair<QByteArray, QString> cases[] = {
        {QByteArray(), "JPEG-Fehler #42."},
        {"kein JPEG, nur Text", "JPEG-Fehler #53."},
    };
    for (const auto& [content, error] : cases) {
        SCOPED_TRACE(error.toStdString());
        // Each case needs a form that reads the new card, so the old form goes first, then its
        // drive and the errors it showed.
        form.reset();
        drives.items.clear();
        errors.shown.clear();
        // The bad content is in entry 2, the one shown on switching on; entry 1 only fills the
        // place before it.
        UseDrive(CardImageBuilder()
                     .Add(PictureEntry("A", QuadrantJpeg(16, 16)))
                     .Add(PictureEntry("B", content)));
        TForm1& f = Form();
        const QImage before = f.Image1.Picture();
        UserCheck(f.CheckBox6, true);
        UserCheck(f.CheckBox3, true);
        EXPECT_EQ(errors.shown, QStringList{error});
        // The file is written before the picture is decoded, so it holds the stored bytes
        // unturned, even when there are none. The displayed picture and the time label are not
        // reached.
        EXPECT_EQ(ReadFile("Scroll.jpg"), content);
        EXPECT_TRUE(QFile::exists("Scroll.jpg"));
        EXPECT_EQ(f.Image1.Picture(), before);
        EXPECT_TRUE(f.Label11.Caption().isEmpty());
    }
}

TEST_F(BrowserTest, HorizontalMirrorIsOfferedOnlyWithTheVerticalFlip) {
    TForm1& f = Form();
    EXPECT_FALSE(f.CheckBox7.Visible());
    UserCheck(f.CheckBox6, true);
    EXPECT_TRUE(f.CheckBox7.Visible());
    UserCheck(f.CheckBox7, true);
    UserCheck(f.CheckBox6, false);
    EXPECT_FALSE(f.CheckBox7.Visible());
    // Hiding the mirror box also clears it, so a mirror chosen earlier does not come back when the
    // flip is checked again.
    EXPECT_FALSE(f.CheckBox7.Checked());
    UserCheck(f.CheckBox6, true);
    EXPECT_TRUE(f.CheckBox7.Visible());
    EXPECT_FALSE(f.CheckBox7.Checked());
}

}  // namespace
}  // namespace gpscard::testing
