#pragma once

#include <QAbstractScrollArea>
#include <QString>

#include "platform/core/line_store.h"

namespace gpscard {

// A read-only, unwrapped view of lines held elsewhere (CP1252 bytes, as a
// memo keeps them). Only the lines in sight are converted and painted, so
// showing 200,000 lines costs what showing twenty does; a text document
// would build a block per line. The user can select with the mouse, select
// all, and copy.
class MemoView : public QAbstractScrollArea {
public:
    explicit MemoView(QWidget* parent);

    // The view shows the first `count` of `*lines`, which outlive it. After
    // a reset the view starts again at the top; otherwise, if it showed the
    // end before, it follows the end.
    void ShowLines(const LineStore* lines, qsizetype count, bool reset);

    qsizetype LineCount() const { return count_; }
    // The lines shown, joined by "\n", as Unicode.
    QString Text() const;
    QString SelectedText() const;
    void SelectAll();
    // The first line in sight.
    qsizetype TopLine() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    // A place in the text: a line and a character position within it.
    struct Place {
        qsizetype line = 0;
        qsizetype column = 0;
        friend auto operator<=>(const Place&, const Place&) = default;
    };

    QString LineText(qsizetype line) const;
    int LineHeight() const;
    Place PlaceAt(const QPoint& viewportPoint) const;
    void TakeWidthOf(qsizetype from, qsizetype to);
    void UpdateScrollBars();
    void CopySelection() const;
    bool HasSelection() const { return anchor_ != cursor_; }

    const LineStore* lines_ = nullptr;
    qsizetype count_ = 0;
    qsizetype widestBytes_ = -1;  // byte length of the longest line measured
    int widestPixels_ = 0;
    Place anchor_, cursor_;
};

}  // namespace gpscard
