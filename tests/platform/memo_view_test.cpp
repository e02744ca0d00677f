/*
 * Drives a MemoView with synthetic key and mouse events and checks its text, scroll position and
 * selection. The fixture owns the LineStore and passes the view a pointer, the number of lines to
 * show and a flag that tells a reset from added lines. Append sends the flag as false and keeps
 * the scroll position or follows the end; Replace sends it as true and starts again at the top.
 */
#include "platform/widgets/memo_view.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QScrollBar>

namespace gpscard {
namespace {

class MemoViewTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The small fixed size makes 200 lines overflow, and bars that are permanently shown keep
        // the visible area from changing as lines come in.
        view.resize(200, 120);
        view.setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
        view.setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
        view.show();
    }
    void Append(const QByteArray& line) {
        lines.Append(line);
        view.ShowLines(&lines, lines.Count(), false);
    }
    void Replace(const QByteArrayList& replacement) {
        // The view isn't told that its store was emptied until ShowLines at the end, so nothing
        // may make it paint or scroll in between.
        lines.Clear();
        for (const QByteArray& line : replacement) lines.Append(line);
        view.ShowLines(&lines, lines.Count(), true);
    }
    // A point inside line `line` of those in sight, at x.
    QPoint PointOn(int line, int x) const {
        const int height = view.fontMetrics().lineSpacing();
        return QPoint(x, 4 + line * height + height / 2);
    }
    void Key(int key, Qt::KeyboardModifiers modifiers) {
        QKeyEvent press(QEvent::KeyPress, key, modifiers);
        // sendEvent delivers at once and takes no ownership, so an event on the stack is fine and
        // no event loop has to run.
        QApplication::sendEvent(&view, &press);
    }
    void Mouse(QEvent::Type type, const QPoint& at, Qt::MouseButton button,
               Qt::MouseButtons buttons) {
        // A scroll area gets its mouse input through the viewport, and the position is relative to
        // that.
        QWidget* port = view.viewport();
        QMouseEvent event(type, at, port->mapToGlobal(at), button, buttons, Qt::NoModifier);
        QApplication::sendEvent(port, &event);
    }
    // The bar counts in lines, so its maximum is the top line when the view is scrolled to the
    // end.
    int LastTopLine() const { return view.verticalScrollBar()->maximum(); }

    // Declared before the view so that it is destroyed after it, as the view was given its
    // address.
    LineStore lines;
    MemoView view{nullptr};
};

TEST_F(MemoViewTest, ShowsTheLinesAsUnicodeAndOnlyAsManyAsToldOf) {
    for (const char* line : {"Position Nord 48\xB0", "zweite", "noch nicht"}) lines.Append(line);
    view.ShowLines(&lines, 2, true);
    EXPECT_EQ(view.LineCount(), 2);
    EXPECT_EQ(view.Text(), QString::fromUtf8("Position Nord 48°\nzweite"));
}

TEST_F(MemoViewTest, FollowsTheEndWhileItShowsTheEnd) {
    for (int i = 0; i < 200; ++i) Append("Zeile " + QByteArray::number(i));
    ASSERT_GT(LastTopLine(), 0);
    EXPECT_EQ(view.TopLine(), LastTopLine());
}

TEST_F(MemoViewTest, StaysWhereTheUserScrolledWhenLinesComeIn) {
    for (int i = 0; i < 200; ++i) Append("Zeile");
    view.verticalScrollBar()->setValue(10);
    for (int i = 0; i < 50; ++i) Append("mehr");
    EXPECT_EQ(view.TopLine(), 10);
}

TEST_F(MemoViewTest, StartsAtTheTopAgainAfterAReset) {
    for (int i = 0; i < 200; ++i) Append("Zeile");
    // The appends left the view at the end, so a top line of 0 can only come from the reset.
    Replace(QByteArrayList(300, "neu"));
    EXPECT_EQ(view.TopLine(), 0);
    EXPECT_EQ(view.LineCount(), 300);
}

TEST_F(MemoViewTest, SelectAllAndCopyPutTheWholeTextOnTheClipboard) {
    Replace({"eins", "zwei\xE4"});
    Key(Qt::Key_A, Qt::ControlModifier);
    Key(Qt::Key_C, Qt::ControlModifier);
    // The raw byte E4 arrives as "ä". Lines are joined by a plain newline, with none after the
    // last.
    EXPECT_EQ(QApplication::clipboard()->text(), QString::fromUtf8("eins\nzweiä"));
}

TEST_F(MemoViewTest, DraggingSelectsFromLineStartToLineEnd) {
    Replace({"Startsektor: 12", "Endsektor: 40", "Rest"});
    Mouse(QEvent::MouseButtonPress, PointOn(0, 0), Qt::LeftButton, Qt::LeftButton);
    // A move names no button of its own and reports the held one in the button set. No release
    // follows: the selection already exists during the drag.
    Mouse(QEvent::MouseMove, PointOn(1, 190), Qt::NoButton, Qt::LeftButton);
    EXPECT_EQ(view.SelectedText(), "Startsektor: 12\nEndsektor: 40");
}

TEST_F(MemoViewTest, DoubleClickSelectsTheWord) {
    Replace({"Datentraegerbezeichnung: CARD"});
    Mouse(QEvent::MouseButtonDblClick, PointOn(0, 190), Qt::LeftButton, Qt::LeftButton);
    EXPECT_EQ(view.SelectedText(), "CARD");
}

TEST_F(MemoViewTest, AResetDropsTheSelection) {
    Replace({"eins"});
    view.SelectAll();
    ASSERT_EQ(view.SelectedText(), "eins");
    // Same store, same count: the reset flag by itself has to clear the selection.
    view.ShowLines(&lines, lines.Count(), true);
    EXPECT_EQ(view.SelectedText(), "");
}

}  // namespace
}  // namespace gpscard
