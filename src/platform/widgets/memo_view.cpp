/*
 * Shows the lines of a LineStore it does not own, in a scroll area whose vertical bar counts lines
 * and whose horizontal bar counts pixels. ShowLines takes the store and a count, measures the new
 * lines and sets the scroll ranges; paintEvent then draws the lines in the area to repaint. The
 * mouse handlers turn points into places through PlaceAt and keep them in anchor_ and cursor_,
 * which painting and copying read in sorted order.
 */
#include "platform/widgets/memo_view.h"

#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <algorithm>
#include <climits>

#include "platform/core/ansi.h"
#include "platform/widgets/kept_groove.h"

namespace gpscard {
namespace {

// As far from the frame as a plain text edit sets its text.
constexpr int kMargin = 4;

}  // namespace

MemoView::MemoView(QWidget* parent) : QAbstractScrollArea(parent) {
    viewport()->setBackgroundRole(QPalette::Base);
    // paintEvent draws only text and highlights, so the viewport must fill its own background.
    viewport()->setAutoFillBackground(true);
    viewport()->setCursor(Qt::IBeamCursor);
    setFocusPolicy(Qt::StrongFocus);
    KeepGrooveOf(verticalScrollBar());
    KeepGrooveOf(horizontalScrollBar());
}

void MemoView::ShowLines(const LineStore* lines, qsizetype count, bool reset) {
    QScrollBar* bar = verticalScrollBar();
    // Read before UpdateScrollBars raises the maximum, or a view at the end would no longer look
    // so. A view whose lines all fit has value and maximum 0 and counts as at the end.
    const bool followEnd = !reset && bar->value() >= bar->maximum();
    const qsizetype before = reset ? 0 : count_;
    lines_ = lines;
    count_ = count;
    if (reset) {
        widestBytes_ = -1;
        widestPixels_ = 0;
        anchor_ = cursor_ = Place{};
    }
    // Only added lines are measured: going from 100 to 105 lines looks at 100 to 104. This comes
    // before UpdateScrollBars, which uses the width found.
    TakeWidthOf(before, count_);
    UpdateScrollBars();
    if (reset) {
        bar->setValue(0);
        horizontalScrollBar()->setValue(0);
    } else if (followEnd) {
        bar->setValue(bar->maximum());
    }
    viewport()->update();
}

QString MemoView::LineText(qsizetype line) const {
    // The store can change between two calls of ShowLines and then hold fewer lines than count_;
    // those missing read as empty.
    if (!lines_ || line < 0 || line >= std::min(count_, lines_->Count())) return QString();
    const QByteArrayView bytes = lines_->Line(line);
    return FromAnsi(QByteArray::fromRawData(bytes.data(), bytes.size()));
}

// At least 1, because callers divide by it.
int MemoView::LineHeight() const { return std::max(1, fontMetrics().lineSpacing()); }

qsizetype MemoView::TopLine() const { return verticalScrollBar()->value(); }

// Measures only lines longer in bytes than any measured so far: a line of
// more characters is, near enough, a wider one. Painting corrects the rest.
void MemoView::TakeWidthOf(qsizetype from, qsizetype to) {
    if (!lines_) return;
    to = std::min(to, lines_->Count());
    for (qsizetype i = from; i < to; ++i) {
        const qsizetype bytes = lines_->LineSize(i);
        // With lines of 10, 8 and 12 bytes, the first and third are measured.
        if (bytes <= widestBytes_) continue;
        widestBytes_ = bytes;
        widestPixels_ = std::max(widestPixels_, fontMetrics().horizontalAdvance(LineText(i)));
    }
}

void MemoView::UpdateScrollBars() {
    const int height = LineHeight();
    const int visibleLines = std::max(1, (viewport()->height() - kMargin) / height);
    QScrollBar* vertical = verticalScrollBar();
    const qsizetype maximum = std::max<qsizetype>(0, count_ - visibleLines);
    vertical->setRange(0, static_cast<int>(std::min<qsizetype>(maximum, INT_MAX)));
    vertical->setPageStep(visibleLines);
    vertical->setSingleStep(1);
    QScrollBar* horizontal = horizontalScrollBar();
    const int width = viewport()->width();
    horizontal->setRange(0, std::max(0, widestPixels_ + 2 * kMargin - width));
    horizontal->setPageStep(width);
    horizontal->setSingleStep(std::max(1, fontMetrics().averageCharWidth()));
}

void MemoView::resizeEvent(QResizeEvent* event) {
    QAbstractScrollArea::resizeEvent(event);
    UpdateScrollBars();
}

void MemoView::paintEvent(QPaintEvent* event) {
    QPainter painter(viewport());
    const QFontMetrics metrics = fontMetrics();
    const int height = LineHeight();
    const int left = kMargin - horizontalScrollBar()->value();
    const qsizetype top = TopLine();
    const QRect area = event->rect();
    // The cursor lies before the anchor after a drag upwards, so the two are sorted by line, then
    // column.
    const Place from = std::min(anchor_, cursor_), to = std::max(anchor_, cursor_);
    int widest = widestPixels_;
    for (qsizetype line = top; line < count_; ++line) {
        const int y = kMargin + static_cast<int>(line - top) * height;
        if (y > area.bottom()) break;
        if (y + height < area.top()) continue;
        const QString text = LineText(line);
        widest = std::max(widest, metrics.horizontalAdvance(text));
        painter.setPen(palette().color(QPalette::Text));
        painter.drawText(left, y + metrics.ascent(), text);
        if (from.line > line || to.line < line || !HasSelection()) continue;
        // The selected part, over a highlight; to the line's end when the
        // selection goes on past it.
        const qsizetype start = line == from.line ? std::min(from.column, text.size()) : 0;
        const qsizetype end = line == to.line ? std::min(to.column, text.size()) : text.size();
        const int x0 = left + metrics.horizontalAdvance(text.left(start));
        // Half a character more stands for the selected line break, so that selected empty lines
        // show too.
        const int x1 = left + metrics.horizontalAdvance(text.left(end)) +
                       (line < to.line ? metrics.averageCharWidth() / 2 : 0);
        painter.fillRect(QRect(x0, y, x1 - x0, height), palette().color(QPalette::Highlight));
        painter.setPen(palette().color(QPalette::HighlightedText));
        painter.drawText(x0, y + metrics.ascent(), text.mid(start, end - start));
    }
    // Done once after the loop; the new width is stored, so the same lines do not change the range
    // again at the next paint.
    if (widest > widestPixels_) {
        widestPixels_ = widest;
        UpdateScrollBars();
    }
}

MemoView::Place MemoView::PlaceAt(const QPoint& point) const {
    if (count_ == 0) return Place{};
    const qsizetype offset = (point.y() - kMargin) / LineHeight();
    Place place;
    // Division rounds toward zero, so a point just above the text would give offset 0; the -1
    // picks the line above the top one instead, which lets an upward drag go on.
    place.line =
        std::clamp<qsizetype>(TopLine() + (point.y() < kMargin ? -1 : offset), 0, count_ - 1);
    const QString text = LineText(place.line);
    const int x = point.x() - kMargin + horizontalScrollBar()->value();
    // The character boundary nearest to x.
    const QFontMetrics metrics = fontMetrics();
    int previous = 0;
    place.column = text.size();
    // With edges at 8 and 16, x = 3 lies before the midpoint 4 and gives column 0; x = 5 lies
    // before 12 and gives column 1. Past the last midpoint the column stays at the text's end.
    for (qsizetype k = 1; k <= text.size(); ++k) {
        const int edge = metrics.horizontalAdvance(text.left(k));
        if (x < (previous + edge) / 2) {
            place.column = k - 1;
            break;
        }
        previous = edge;
    }
    return place;
}

void MemoView::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return QAbstractScrollArea::mousePressEvent(event);
    cursor_ = PlaceAt(event->position().toPoint());
    // With Shift the old anchor stays and the selection stretches to the click; otherwise both
    // ends meet and nothing is selected.
    if (!(event->modifiers() & Qt::ShiftModifier)) anchor_ = cursor_;
    viewport()->update();
}

void MemoView::mouseMoveEvent(QMouseEvent* event) {
    if (!(event->buttons() & Qt::LeftButton)) return;
    const QPoint point = event->position().toPoint();
    // Dragging past an edge scrolls that way.
    if (point.y() < 0) verticalScrollBar()->triggerAction(QAbstractSlider::SliderSingleStepSub);
    if (point.y() > viewport()->height())
        verticalScrollBar()->triggerAction(QAbstractSlider::SliderSingleStepAdd);
    // Taken after the scrolling, so that the place is reckoned from the new top line.
    cursor_ = PlaceAt(point);
    viewport()->update();
}

void MemoView::mouseDoubleClickEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return;
    // The whole word under the pointer.
    const Place at = PlaceAt(event->position().toPoint());
    const QString text = LineText(at.line);
    // In "say hello now", column 6 widens to 4 and 9, "hello". Only white space ends a word, so
    // punctuation is taken along; between two spaces nothing is selected.
    qsizetype start = at.column, end = at.column;
    while (start > 0 && !text[start - 1].isSpace()) --start;
    while (end < text.size() && !text[end].isSpace()) ++end;
    anchor_ = Place{at.line, start};
    cursor_ = Place{at.line, end};
    viewport()->update();
}

void MemoView::keyPressEvent(QKeyEvent* event) {
    if (event->matches(QKeySequence::Copy)) return CopySelection();
    if (event->matches(QKeySequence::SelectAll)) return SelectAll();
    // These two keys scroll only and leave the selection as it is.
    if (event->matches(QKeySequence::MoveToStartOfDocument))
        return verticalScrollBar()->setValue(0);
    if (event->matches(QKeySequence::MoveToEndOfDocument))
        return verticalScrollBar()->setValue(verticalScrollBar()->maximum());
    QAbstractScrollArea::keyPressEvent(event);
}

void MemoView::contextMenuEvent(QContextMenuEvent* event) {
    QMenu menu(this);
    QAction* copy = menu.addAction(QStringLiteral("Kopieren"), [this] { CopySelection(); });
    copy->setEnabled(HasSelection());
    menu.addAction(QStringLiteral("Alles markieren"), [this] { SelectAll(); });
    menu.exec(event->globalPos());
}

// Converts every line, unlike painting, so its cost grows with the whole memo.
QString MemoView::Text() const {
    QString text;
    for (qsizetype line = 0; line < count_; ++line) {
        if (line > 0) text += u'\n';
        text += LineText(line);
    }
    return text;
}

QString MemoView::SelectedText() const {
    const Place from = std::min(anchor_, cursor_), to = std::max(anchor_, cursor_);
    QString text;
    for (qsizetype line = from.line; line <= to.line && line < count_; ++line) {
        const QString whole = LineText(line);
        const qsizetype start = line == from.line ? std::min(from.column, whole.size()) : 0;
        const qsizetype end = line == to.line ? std::min(to.column, whole.size()) : whole.size();
        if (line > from.line) text += u'\n';
        text += whole.mid(start, end - start);
    }
    return text;
}

void MemoView::SelectAll() {
    anchor_ = Place{};
    // The cursor goes behind the last character of the last line; with no lines both ends stay at
    // the start, which is no selection.
    cursor_ = count_ > 0 ? Place{count_ - 1, LineText(count_ - 1).size()} : Place{};
    viewport()->update();
}

void MemoView::CopySelection() const {
    // Without a selection the clipboard keeps what it holds.
    if (HasSelection()) QApplication::clipboard()->setText(SelectedText());
}

}  // namespace gpscard
