/*
 * Drives the control wrappers both from code and through the Qt widgets beneath them, and checks
 * that the two sides agree. The fixture supplies a parent, a guard that records errors and a
 * refresher. Text and memo changes reach the widget by way of the refresher, so tests call
 * FlushNow before they look at it, while the wrapper's own getters are read without waiting. The
 * groove tests compare rendered images with those of plain Qt widgets.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QImage>
#include <QLineEdit>
#include <QProgressBar>
#include <QScrollBar>
#include <QSlider>
#include <QWidget>

#include "platform/core/number_text.h"
#include "platform/core/platform_error.h"
#include "platform/widgets/controls.h"
#include "platform/widgets/kept_groove.h"
#include "platform/widgets/memo_view.h"
#include "support/image_difference.h"

namespace gpscard {
namespace {

// Runs user events as the form does: errors end the event and are recorded.
class RecordingGuard : public EventGuard {
public:
    QStringList errors;
    // Catches PlatformError only; an exception of another type passes through and fails the test.
    void RunUserEvent(const std::function<void()>& action) override {
        try {
            action();
        } catch (const PlatformError& e) {
            errors << e.message();
        }
    }
};

// The context holds the addresses of the three members above it. Controls are locals of the test
// bodies, so they are destroyed before the parent, guard and refresher they work with.
class ControlsTest : public ::testing::Test {
protected:
    QWidget parent;
    RecordingGuard guard;
    UiRefresher refresher;
    ControlContext context{&parent, &guard, &refresher};
};

TEST_F(ControlsTest, CheckBoxRunsItsHandlerOnlyOnARealChange) {
    TCheckBox box(context, "x", false);
    int runs = 0;
    bool seen = false;
    box.OnClick = [&] {
        ++runs;
        seen = box.Checked();
    };
    // Sets the state the box already has, so the handler must stay silent.
    box.SetChecked(false);
    EXPECT_EQ(runs, 0);
    box.SetChecked(true);
    EXPECT_EQ(runs, 1);
    EXPECT_TRUE(seen);  // the handler sees the new state
    box.SetChecked(true);
    EXPECT_EQ(runs, 1);
    EXPECT_TRUE(static_cast<QCheckBox*>(box.widget())->isChecked());
    box.SetChecked(false);
    EXPECT_EQ(runs, 2);
}

TEST_F(ControlsTest, UserClickOnCheckBoxTogglesAndRunsTheHandlerOnce) {
    TCheckBox box(context, "x", false);
    int runs = 0;
    box.OnClick = [&] { ++runs; };
    static_cast<QCheckBox*>(box.widget())->click();
    EXPECT_TRUE(box.Checked());
    EXPECT_EQ(runs, 1);
}

// One slider operation: the starting range and position, the setter to call with its value, and
// the range, position and number of OnChange calls expected afterwards.
struct SliderCase {
    const char* what;
    int32_t min, max, position;  // start
    enum Op { kPosition, kMin, kMax } op;
    int32_t value;
    int32_t wantMin, wantMax, wantPosition;
    int wantChanges;
};

// gtest finds this by argument lookup and prints the case's name on failure instead of its raw
// bytes.
void PrintTo(const SliderCase& c, std::ostream* os) { *os << c.what; }

class SliderTest : public ControlsTest, public ::testing::WithParamInterface<SliderCase> {};

TEST_P(SliderTest, FollowsTheRangeRules) {
    const SliderCase& c = GetParam();
    TTrackBar bar(context, c.min, c.max, c.position);
    int changes = 0;
    int32_t seenPosition = -999;
    // Attached after construction, so setting up the starting range doesn't count as a change.
    bar.OnChange = [&] {
        ++changes;
        seenPosition = bar.Position();
    };
    switch (c.op) {
        case SliderCase::kPosition:
            bar.SetPosition(c.value);
            break;
        case SliderCase::kMin:
            bar.SetMin(c.value);
            break;
        case SliderCase::kMax:
            bar.SetMax(c.value);
            break;
    }
    EXPECT_EQ(bar.Min(), c.wantMin) << c.what;
    EXPECT_EQ(bar.Max(), c.wantMax) << c.what;
    EXPECT_EQ(bar.Position(), c.wantPosition) << c.what;
    EXPECT_EQ(changes, c.wantChanges) << c.what;
    if (changes > 0) {
        // The handler must already see the final position, not the one before the change.
        EXPECT_EQ(seenPosition, c.wantPosition) << c.what;
    }
    // The Qt slider has to hold the same range and position as the wrapper, including after an
    // ignored request.
    const auto* slider = static_cast<QSlider*>(bar.widget());
    EXPECT_EQ(slider->minimum(), c.wantMin) << c.what;
    EXPECT_EQ(slider->maximum(), c.wantMax) << c.what;
    EXPECT_EQ(slider->value(), c.wantPosition) << c.what;
}

// Positions are clamped, while a minimum above the maximum, or the reverse, is ignored. With the
// range 0 to 50 and position 40, a new maximum of 30 moves the position to 30 and reports one
// change. A range change that leaves the position alone reports none, and a maximum equal to the
// minimum is allowed.
INSTANTIATE_TEST_SUITE_P(
    Cases, SliderTest,
    ::testing::Values(
        SliderCase{"move", 0, 10, 0, SliderCase::kPosition, 4, 0, 10, 4, 1},
        SliderCase{"same position", 0, 10, 4, SliderCase::kPosition, 4, 0, 10, 4, 0},
        SliderCase{"clamped above", 0, 10, 3, SliderCase::kPosition, 50, 0, 10, 10, 1},
        SliderCase{"clamped, already at max", 0, 10, 10, SliderCase::kPosition, 50, 0, 10, 10, 0},
        SliderCase{"clamped below", 2, 10, 5, SliderCase::kPosition, -7, 2, 10, 2, 1},
        SliderCase{"new min moves position", 0, 10, 0, SliderCase::kMin, 2, 2, 10, 2, 1},
        SliderCase{"new min keeps position", 0, 10, 5, SliderCase::kMin, 2, 2, 10, 5, 0},
        SliderCase{"min above max ignored", 0, 10, 0, SliderCase::kMin, 20, 0, 10, 0, 0},
        SliderCase{"max below min ignored", 2, 10, 2, SliderCase::kMax, 1, 2, 10, 2, 0},
        SliderCase{"new max moves position", 0, 50, 40, SliderCase::kMax, 30, 0, 30, 30, 1},
        SliderCase{"max equal to min", 0, 10, 0, SliderCase::kMax, 0, 0, 0, 0, 0}));

TEST_F(ControlsTest, UserMoveOfSliderRunsTheHandler) {
    TTrackBar bar(context, 0, 10, 0);
    int changes = 0;
    bar.OnChange = [&] { ++changes; };
    // Changes the Qt widget directly, so the new value must travel from there to the wrapper and
    // its handler.
    static_cast<QSlider*>(bar.widget())->setValue(6);
    EXPECT_EQ(bar.Position(), 6);
    EXPECT_EQ(changes, 1);
}

// Unlike the slider, which ignores an impossible range, the progress bar throws.
TEST_F(ControlsTest, ProgressBarRefusesAMaximumBelowItsMinimum) {
    TProgressBar bar(context);
    bar.SetPosition(50);
    try {
        bar.SetMax(-1);
        FAIL() << "no range error";
    } catch (const PlatformError& e) {
        EXPECT_EQ(e.message(), "Eigenschaft TProgressBar außerhalb des gültigen Bereichs");
    }
    // The refused call must leave both maximum and position as they were.
    EXPECT_EQ(bar.Max(), 100);
    EXPECT_EQ(bar.Position(), 50);
    // Equal to the minimum and therefore accepted; it pulls the position from 50 down to 0.
    bar.SetMax(0);
    EXPECT_EQ(bar.Max(), 0);
    EXPECT_EQ(bar.Position(), 0);
    // The maximum is 0 at this point, so a minimum of 1 would lie above it.
    EXPECT_THROW(bar.SetMin(1), PlatformError);
    bar.SetMax(9);
    bar.SetPosition(12);
    EXPECT_EQ(bar.Position(), 9);
}

// The bar keeps the groove it drew; it must look as the style draws a bar
// anew, also after a resize, a new position or a change of state. The
// groove's soft edge, laid over the background in a second step, may come
// out one step of a channel apart.
TEST_F(ControlsTest, ProgressBarLooksAsTheStyleDrawsItAfterChanges) {
    TProgressBar bar(context);
    QProgressBar plain(&parent);
    plain.setTextVisible(false);
    const auto expectSameLook = [&](const char* when) {
        // Pending changes must reach the widget before its geometry and state are copied to the
        // plain bar and both are drawn.
        refresher.FlushNow();
        plain.setRange(bar.Min(), bar.Max());
        plain.setValue(bar.Position());
        plain.setGeometry(bar.widget()->geometry());
        plain.setEnabled(bar.widget()->isEnabled());
        QImage ours(bar.widget()->size(), QImage::Format_ARGB32_Premultiplied);
        QImage theirs(ours.size(), ours.format());
        // A new QImage has undefined contents, so both start from the same white; otherwise pixels
        // the style leaves open or blends could differ by chance.
        ours.fill(Qt::white);
        theirs.fill(Qt::white);
        bar.widget()->render(&ours);
        plain.render(&theirs);
        EXPECT_LE(testing::CompareImages(ours, theirs).largest, 1) << when;
    };
    bar.SetBounds(10, 10, 593, 15);
    bar.SetMax(1024);
    bar.SetPosition(300);
    expectSameLook("first paint");
    bar.SetPosition(1000);
    expectSameLook("new position");
    bar.SetBounds(10, 10, 200, 24);
    expectSameLook("new size");
    // Neither size nor position changes here, so a groove kept from the enabled state would show
    // up as a difference.
    bar.widget()->setEnabled(false);
    expectSameLook("disabled");
}

TEST_F(ControlsTest, ScrollBarWithAKeptGrooveLooksAsTheStyleDrawsIt) {
    QScrollBar kept(Qt::Vertical, &parent);
    QScrollBar plain(Qt::Vertical, &parent);
    // Only this bar keeps its groove; the other is the reference and gets the same settings at
    // each step.
    KeepGrooveOf(&kept);
    const auto expectSameLook = [&](const char* when, int maximum, int value, QSize size) {
        for (QScrollBar* bar : {&kept, &plain}) {
            bar->setRange(0, maximum);
            bar->setPageStep(30);
            bar->setValue(value);
            bar->resize(size);
        }
        QImage ours(size, QImage::Format_ARGB32_Premultiplied);
        QImage theirs(size, ours.format());
        ours.fill(Qt::white);
        theirs.fill(Qt::white);
        kept.render(&ours);
        plain.render(&theirs);
        EXPECT_LE(testing::CompareImages(ours, theirs).largest, 1) << when;
    };
    expectSameLook("first paint", 1000, 0, {16, 400});
    expectSameLook("at the end of more lines", 5000, 5000, {16, 400});
    expectSameLook("new size", 5000, 2500, {16, 250});
    // Turning the bars needs a differently shaped groove, so one kept from the vertical bar would
    // no longer match.
    kept.setOrientation(Qt::Horizontal);
    plain.setOrientation(Qt::Horizontal);
    expectSameLook("across", 300, 100, {400, 16});
}

// The inner handler runs inside the outer one, and its exception passes through both Click calls
// to the guard. That is why "outer-end" is missing from the order and exactly one error is
// recorded.
TEST_F(ControlsTest, HandlersRunNestedAndErrorsTravelUp) {
    TButton outer(context, "outer");
    TButton inner(context, "inner");
    QStringList order;
    inner.OnClick = [&] {
        order << "inner";
        throw FileCreateError("x.txt");
    };
    outer.OnClick = [&] {
        order << "outer-start";
        inner.Click();
        order << "outer-end";
    };
    guard.RunUserEvent([&] { outer.Click(); });
    EXPECT_EQ(order, (QStringList{"outer-start", "inner"}));
    EXPECT_EQ(guard.errors, QStringList{"Datei x.txt kann nicht erstellt werden"});
}

TEST_F(ControlsTest, MemoKeepsBytesCutsAtZeroAndShowsCp1252) {
    TMemo memo(context, {});
    // The length is given because QByteArray would otherwise stop at the first zero byte. The 29
    // characters of text and three zeros make 32, and the memo has to do the cutting.
    memo.Add(QByteArray("Datentraegerbezeichnung: CARD\0\0\0", 32));
    memo.Add(QByteArray("Position Nord 48\xB0"));
    EXPECT_EQ(memo.Lines()[0], "Datentraegerbezeichnung: CARD");
    EXPECT_EQ(memo.Lines()[1], QByteArray("Position Nord 48\xB0"));
    // Here each line ends in CR LF, the last one included, whereas the view joins its lines with a
    // single line feed and has none at the end.
    EXPECT_EQ(memo.TextCrLf(),
              QByteArray("Datentraegerbezeichnung: CARD\r\nPosition Nord 48\xB0\r\n"));
    refresher.FlushNow();
    const MemoView* widget = memo.view();
    EXPECT_EQ(widget->Text(), "Datentraegerbezeichnung: CARD\nPosition Nord 48°");
    memo.Clear();
    memo.Add("neu");
    refresher.FlushNow();
    EXPECT_EQ(widget->Text(), "neu");
}

TEST_F(ControlsTest, MemoTakesManyLinesAndShowsThemAll) {
    TMemo memo(context, {});
    for (int i = 0; i < 100000; ++i) memo.Add("Zeile");
    // One flush after 100000 additions must bring the view fully up to date.
    refresher.FlushNow();
    EXPECT_EQ(memo.Count(), 100000);
    EXPECT_EQ(memo.view()->LineCount(), 100000);
}

TEST_F(ControlsTest, EditTextSetByCodeAndByTheUser) {
    TEdit edit(context, "1");
    edit.SetText("42");
    refresher.FlushNow();
    auto* line = static_cast<QLineEdit*>(edit.widget());
    EXPECT_EQ(line->text(), "42");
    // With everything selected, the inserted text replaces "42" instead of being added to it.
    line->selectAll();
    line->insert("7");  // as typing does: emits textEdited
    EXPECT_EQ(edit.Text(), "7");
}

// A number set reads back, shows and converts as its decimal text would.
TEST_F(ControlsTest, EditNumberIsItsDecimalText) {
    // Covers both ends of the 32-bit range, the first value beyond each end, and the lowest 64-bit
    // value.
    const int64_t values[] = {
        0, 7, -2, INT32_MAX, INT32_MIN, int64_t{INT32_MAX} + 1, int64_t{INT32_MIN} - 1, INT64_MIN};
    for (const int64_t value : values) {
        SCOPED_TRACE(value);
        const QString text = QString::number(value);
        TEdit edit(context, "1");
        auto* line = static_cast<QLineEdit*>(edit.widget());
        edit.SetNumber(value);
        if (value >= INT32_MIN && value <= INT32_MAX) {
            EXPECT_EQ(edit.ToInt(), value);
        } else {
            QString expected, got;
            try {
                // The expected message is taken from StrToInt itself, so the test requires the
                // same error without repeating its wording.
                StrToInt(text);
            } catch (const PlatformError& e) {
                expected = e.message();
            }
            try {
                edit.ToInt();
            } catch (const PlatformError& e) {
                got = e.message();
            }
            // Without this check two empty strings would compare equal if neither call had thrown.
            EXPECT_FALSE(expected.isEmpty());
            EXPECT_EQ(got, expected);
        }
        refresher.FlushNow();
        EXPECT_EQ(line->text(), text);
        EXPECT_EQ(edit.Text(), text);
        // Subtracting one from INT64_MIN would overflow, which is undefined for signed integers,
        // so that value steps upward.
        const int64_t next = value == INT64_MIN ? value + 1 : value - 1;
        edit.SetNumber(next);
        // Read without a flush: the new number must be visible through Text before the widget has
        // been refreshed.
        EXPECT_EQ(edit.Text(), QString::number(next));
    }
}

TEST_F(ControlsTest, EditTypedTextReplacesANumberSetBefore) {
    TEdit edit(context, "1");
    auto* line = static_cast<QLineEdit*>(edit.widget());
    edit.SetNumber(42);
    refresher.FlushNow();
    // Left unflushed on purpose: the typed text that follows must win over a number still waiting
    // to be shown.
    edit.SetNumber(43);
    line->selectAll();
    line->insert("x9");
    EXPECT_EQ(edit.Text(), "x9");
    // The same number as before the typing. It must not be taken for unchanged, or the field would
    // go on showing "x9".
    edit.SetNumber(43);
    refresher.FlushNow();
    EXPECT_EQ(line->text(), "43");
    EXPECT_EQ(edit.ToInt(), 43);
}

TEST_F(ControlsTest, DriveComboBoxSelectionRunsNothingAndGivesTheItemText) {
    TDriveComboBox combo(context);
    // The last argument selects the first item. Its text differs from its device path, which shows
    // that Text gives the former.
    combo.SetItems({DriveItem{"/dev/sda [disk]", DriveKind::Fixed, "/dev/sda"},
                    DriveItem{"/dev/sdb", DriveKind::Removable, "/dev/sdb"}},
                   0);
    EXPECT_EQ(combo.Text(), "/dev/sda [disk]");
    combo.SetItemIndex(1);
    EXPECT_EQ(combo.Text(), "/dev/sdb");
    // With two items only 0 and 1 are valid; an index beyond them leaves no selection and an empty
    // text.
    combo.SetItemIndex(5);
    EXPECT_EQ(combo.Text(), "");
}

}  // namespace
}  // namespace gpscard
