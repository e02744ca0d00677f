// A press on the plot picks the nearest point and hands its entry to the
// picture browser.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QMouseEvent>
#include <algorithm>
#include <functional>
#include <vector>

#include "track_form_fixture.h"

namespace gpscard::testing {
namespace {

fixtures::FixtureEntry At(float east, float north) {
    // Not "BILDER": the browser shows the entry without writing a picture.
    return PositionEntry("GPS", 10, 0, north, east, 100.0f);
}

// Entry 1 gives no point, so entry numbers and track indices differ:
// index (column, row) entry: 0 (0,120) 2; 1 (160,120) 3; 2 (160,0) 4;
// 3 (160,240) 5; 4 (320,240) 6.
std::vector<fixtures::FixtureEntry> PlusTrack() {
    return {PositionEntry("INIT", 10, 0, 45.0f, 12.0f, 1.0f),
            At(10, 43),
            At(14, 43),
            At(14, 46),
            At(14, 40),
            At(18, 40)};
}

class PointPickingTest : public TrackFormTest {
protected:
    // Exports the card, then puts counting wrappers around the browser's two
    // handlers. The slider's wrapper writes into Edit6 and Edit7 after the
    // browser, to show that the pick sets them last.
    TForm1& ExportAndWatch(const std::vector<fixtures::FixtureEntry>& entries) {
        InsertCard(CardWith(entries));
        TForm1& f = Form();
        Export();
        EXPECT_TRUE(errors.shown.isEmpty()) << errors.shown.join('|').toStdString();
        EXPECT_TRUE(f.Image2.Visible());
        std::function<void()> click = f.CheckBox3.OnClick;
        f.CheckBox3.OnClick = [this, &f, click] {
            ++checkBoxClicks;
            statusAtCheck = f.StatusBar1.SimpleText();
            allElementsAtCheck = f.CheckBox1.Checked();
            selectedAtCheck = f.State.SelectedEntry;
            click();
        };
        std::function<void()> change = f.TrackBar1.OnChange;
        f.TrackBar1.OnChange = [this, &f, change] {
            ++sliderChanges;
            checkedAtChange = f.CheckBox3.Checked();
            change();
            f.Edit6.SetText("999");
            f.Edit7.SetText("999");
        };
        return f;
    }
    // A press as the user makes it, delivered to the plot's widget.
    void Press(int x, int y, Qt::MouseButton button = Qt::LeftButton) {
        QWidget* plot = Form().Image2.widget();
        const QPointF local(x, y);
        QMouseEvent press(QEvent::MouseButtonPress, local, plot->mapToGlobal(local), button, button,
                          Qt::NoModifier);
        QCoreApplication::sendEvent(plot, &press);
    }
    void ExpectHandedOn(TForm1& f, int32_t entry) {
        const QString text = QString::number(entry);
        EXPECT_EQ(f.State.SelectedEntry, entry);
        EXPECT_EQ(f.Edit6.Text(), text);
        EXPECT_EQ(f.Edit7.Text(), text);
        EXPECT_TRUE(f.CheckBox3.Checked());
        EXPECT_FALSE(f.CheckBox1.Checked());
        EXPECT_EQ(f.TrackBar1.Position(), std::clamp(entry, f.TrackBar1.Min(), f.TrackBar1.Max()));
    }

    int checkBoxClicks = 0;
    int sliderChanges = 0;
    QString statusAtCheck;
    bool allElementsAtCheck = true;
    int32_t selectedAtCheck = -1;
    bool checkedAtChange = false;
};

TEST_F(PointPickingTest, NearestPointWinsAndOfEqualsTheEarlier) {
    TForm1& f = ExportAndWatch(PlusTrack());
    struct Case {
        int x, y;
        Qt::MouseButton button;
        int index;
        int32_t entry;
    };
    const Case cases[] = {
        {5, 118, Qt::LeftButton, 0, 2},
        {150, 125, Qt::RightButton, 1, 3},  // every button picks
        {158, 3, Qt::MiddleButton, 2, 4},
        {161, 238, Qt::LeftButton, 3, 5},
        {319, 239, Qt::LeftButton, 4, 6},
        {160, 60, Qt::LeftButton, 1, 3},  // 60 from index 1 and from index 2
        {80, 120, Qt::LeftButton, 0, 2},  // 80 from index 0 and from index 1
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "press at " << c.x << "," << c.y);
        const int changesBefore = sliderChanges;
        Press(c.x, c.y, c.button);
        EXPECT_TRUE(errors.shown.isEmpty()) << errors.shown.join('|').toStdString();
        EXPECT_EQ(f.Label19.Caption(), "GPS-Punkt: " + QString::number(c.index));
        ExpectHandedOn(f, c.entry);
        EXPECT_GT(sliderChanges, changesBefore);  // each case moves the slider
        EXPECT_TRUE(checkedAtChange);
    }
    // Picture output was off before the first press only.
    EXPECT_EQ(checkBoxClicks, 1);
    EXPECT_EQ(statusAtCheck, "Koordinatenauswahl.");
    EXPECT_FALSE(allElementsAtCheck);
    EXPECT_EQ(selectedAtCheck, 2);  // picked before the browser was switched on
}

TEST_F(PointPickingTest, PickingTheEntryShownRunsNothing) {
    TForm1& f = ExportAndWatch(PlusTrack());
    const int opensBefore = device.opens;
    Press(158, 3);
    ExpectHandedOn(f, 4);
    // The browser read and showed entry 4 (14 East, 46 North).
    EXPECT_GT(device.opens, opensBefore);
    EXPECT_EQ(f.Label12.Caption(), QString::fromUtf8("46°N,   14°E,   100m"));
    const int clicks = checkBoxClicks;
    const int changes = sliderChanges;
    const int opens = device.opens;  // an extraction would read the card

    Press(162, 1);
    ExpectHandedOn(f, 4);
    EXPECT_EQ(checkBoxClicks, clicks);
    EXPECT_EQ(sliderChanges, changes);
    EXPECT_EQ(device.opens, opens);
    EXPECT_EQ(f.StatusBar1.SimpleText(), "Koordinatenauswahl.");
}

TEST_F(PointPickingTest, EntryOutsideTheSliderRangeMovesItToTheNearerEnd) {
    TForm1& f = ExportAndWatch(PlusTrack());
    f.CheckBox3.SetChecked(true);
    f.TrackBar1.SetMax(5);
    f.TrackBar1.SetMin(3);
    f.TrackBar1.SetPosition(4);
    const int clicks = checkBoxClicks;
    const int changes = sliderChanges;

    Press(5, 118);  // entry 2, below the range
    ExpectHandedOn(f, 2);
    EXPECT_EQ(f.TrackBar1.Position(), 3);
    // The entry shown is the slider's, 3 (14 East, 43 North).
    EXPECT_EQ(f.Label12.Caption(), QString::fromUtf8("43°N,   14°E,   100m"));
    EXPECT_EQ(sliderChanges, changes + 1);

    Press(319, 239);  // entry 6, above it
    ExpectHandedOn(f, 6);
    EXPECT_EQ(f.TrackBar1.Position(), 5);
    EXPECT_EQ(sliderChanges, changes + 2);
    EXPECT_EQ(checkBoxClicks, clicks);  // already on: its click ran no more
}

TEST_F(PointPickingTest, NoPointsPicksNothingButStillHandsOn) {
    TForm1& f = ExportAndWatch(PlusTrack());
    Press(158, 3);
    ExpectHandedOn(f, 4);
    const int changes = sliderChanges;
    // A card without points; picture output stays on.
    InsertCard(CardWith({PositionEntry("INIT", 10, 0, 45.0f, 12.0f, 1.0f)}));
    Export();
    ASSERT_TRUE(errors.shown.isEmpty()) << errors.shown.join('|').toStdString();
    ASSERT_EQ(f.State.TrackPoints.PointCount, 0);
    f.Label19.SetCaption("vorher");

    Press(158, 3);
    EXPECT_EQ(f.Label19.Caption(), "vorher");
    ExpectHandedOn(f, 4);
    EXPECT_EQ(sliderChanges, changes);
    EXPECT_EQ(f.StatusBar1.SimpleText(), "Koordinatenauswahl.");
}

TEST_F(PointPickingTest, FreshFormWithoutPointsHandsOnEntryZero) {
    TForm1& f = ExportAndWatch({PositionEntry("INIT", 10, 0, 45.0f, 12.0f, 1.0f)});
    Press(100, 100);
    EXPECT_EQ(f.Label19.Caption(), "");
    EXPECT_EQ(checkBoxClicks, 1);
    ExpectHandedOn(f, 0);
}

TEST_F(PointPickingTest, StartDistanceIsNotPickedAndLeftoverPositionsCount) {
    // Index 0 at (320, 240), index 1 at (0, 0).
    TForm1& f = ExportAndWatch({At(18, 40), At(10, 46)});
    Press(300, 230);
    ExpectHandedOn(f, 1);
    // An export that ends at its table file: the track holds one new point
    // (entry 3) but keeps the positions of the plot above.
    InsertCard(CardWith({PositionEntry("INIT", 10, 0, 45.0f, 12.0f, 1.0f),
                         PositionEntry("INIT", 10, 0, 45.0f, 12.0f, 1.0f), At(12, 45)}));
    f.Edit3.SetText("x/y");
    Export();
    ASSERT_EQ(errors.shown.size(), 1);
    ASSERT_EQ(f.State.TrackPoints.PointCount, 1);
    f.Label19.SetCaption("vorher");

    // Exactly the start distance (400) from index 0; index 1 is no longer
    // part of the track, though it lies at the press.
    Press(0, 0);
    EXPECT_EQ(f.Label19.Caption(), "vorher");
    ExpectHandedOn(f, 1);

    Press(319, 239);
    EXPECT_EQ(f.Label19.Caption(), "GPS-Punkt: 0");
    ExpectHandedOn(f, 3);
}

}  // namespace
}  // namespace gpscard::testing
