// A check box of the window takes a click anywhere in its rectangle.
#include <gtest/gtest.h>

#include <QApplication>
#include <QMouseEvent>
#include <QPoint>

#include "support/form_fixture.h"

namespace gpscard::testing {
namespace {

struct AreaCase {
    const char* name;
    TCheckBox TForm1::*box;
    QPoint at;  // in the window, near the right edge of the layout's rectangle
};

void PrintTo(const AreaCase& c, std::ostream* os) { *os << c.name; }

// CheckBox4 ends under CheckBox5, which lies above it from x = 120 on.
const AreaCase kAreaCases[] = {
    {"CheckBox1", &TForm1::CheckBox1, {935, 560}}, {"CheckBox2", &TForm1::CheckBox2, {639, 472}},
    {"CheckBox3", &TForm1::CheckBox3, {639, 520}}, {"CheckBox4", &TForm1::CheckBox4, {119, 520}},
    {"CheckBox5", &TForm1::CheckBox5, {199, 520}}, {"CheckBox6", &TForm1::CheckBox6, {447, 544}},
    {"CheckBox7", &TForm1::CheckBox7, {479, 560}},
};

class CheckBoxAreaTest : public FormTest, public ::testing::WithParamInterface<AreaCase> {
protected:
    void Press(QWidget* widget, QEvent::Type type, const QPoint& at) {
        const Qt::MouseButtons held =
            type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton;
        QMouseEvent event(type, at, widget->mapToGlobal(at), Qt::LeftButton, held, Qt::NoModifier);
        QApplication::sendEvent(widget, &event);
    }
};

TEST_P(CheckBoxAreaTest, AClickNearTheRightEdgeToggles) {
    TForm1& f = Form();
    TCheckBox& box = f.*GetParam().box;
    f.RunUserEvent([&] { box.SetVisible(true); });  // two of them start hidden
    f.show();
    int runs = 0;
    box.OnClick = [&] { ++runs; };
    QWidget* hit = f.childAt(GetParam().at);
    ASSERT_EQ(hit, box.widget());
    const QPoint local = hit->mapFrom(&f, GetParam().at);
    const bool before = box.Checked();
    for (int click = 1; click <= 2; ++click) {
        Press(hit, QEvent::MouseButtonPress, local);
        Press(hit, QEvent::MouseButtonRelease, local);
        EXPECT_EQ(box.Checked(), click == 1 ? !before : before) << "click " << click;
        EXPECT_EQ(runs, click);
    }
    EXPECT_TRUE(errors.shown.isEmpty());
}

INSTANTIATE_TEST_SUITE_P(EveryCheckBox, CheckBoxAreaTest, ::testing::ValuesIn(kAreaCases));

}  // namespace
}  // namespace gpscard::testing
