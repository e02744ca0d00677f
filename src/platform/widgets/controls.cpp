#include "platform/widgets/controls.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSlider>
#include <QStyle>
#include <algorithm>

#include "platform/core/latin1_text.h"
#include "platform/core/number_text.h"
#include "platform/core/platform_error.h"
#include "platform/widgets/kept_groove.h"
#include "platform/widgets/memo_view.h"

namespace gpscard {
namespace {

// Takes a click anywhere in its rectangle, not only on the box and caption.
class WholeAreaCheckBox : public QCheckBox {
public:
    WholeAreaCheckBox(const QString& caption, QWidget* parent) : QCheckBox(caption, parent) {}

protected:
    bool hitButton(const QPoint& pos) const override { return rect().contains(pos); }
};

QIcon DriveIcon(QWidget* widget, DriveKind kind) {
    QStyle* style = widget->style();
    switch (kind) {
        case DriveKind::Removable:
            return style->standardIcon(QStyle::SP_DriveFDIcon);
        case DriveKind::CdRom:
            return style->standardIcon(QStyle::SP_DriveCDIcon);
        case DriveKind::Network:
            return style->standardIcon(QStyle::SP_DriveNetIcon);
        case DriveKind::Ram:
        case DriveKind::Fixed:
            break;
    }
    return style->standardIcon(QStyle::SP_DriveHDIcon);
}

}  // namespace

// ---------------------------------------------------------------- refresher

UiRefresher::UiRefresher(Clock clock) : clock_(std::move(clock)) {
    if (!clock_) {
        timer_.start();
        clock_ = [this] { return timer_.nsecsElapsed(); };
    }
    lastFlushNs_ = lastReadingNs_ = clock_();
}

// The dirty_ flag keeps a control in the list once, however often it changes before a flush.
// Changes are counted and the clock is read only when the count reaches budget_, which spares a
// reading on every change.
void UiRefresher::MarkDirty(TControl* control, bool mayRepaint) {
    if (!control->dirty_) {
        control->dirty_ = true;
        dirty_.push_back(control);
    }
    if (mayRepaint && ++changesSinceReading_ >= budget_) ReadClock();
}

// Sets the next budget from the pace just measured: 10 changes in 50000 ns make 5000 ns each, so
// the budget becomes kReadingIntervalNs / 5000, held between 1 and kMaxChangesPerReading. The
// floor of 1 ns avoids dividing by zero when the clock has not moved. MarkDirty has counted at
// least one change when it calls this, so the first divisor is not zero either.
void UiRefresher::ReadClock() {
    const qint64 now = clock_();
    const qint64 perChange = std::max<qint64>(1, (now - lastReadingNs_) / changesSinceReading_);
    budget_ = static_cast<int>(
        std::clamp<qint64>(kReadingIntervalNs / perChange, 1, kMaxChangesPerReading));
    changesSinceReading_ = 0;
    lastReadingNs_ = now;
    if (now - lastFlushNs_ >= kRepaintIntervalNs) FlushNow();
}

void UiRefresher::FlushNow() {
    std::vector<TControl*> pending;
    // The list is emptied before the loop and each flag cleared before its sync, so a control
    // marked again meanwhile goes into the new list and waits for the next flush.
    pending.swap(dirty_);
    std::vector<QWidget*> windows;
    for (TControl* control : pending) {
        control->dirty_ = false;
        control->SyncWidget();
        QWidget* widget = control->widget_;
        if (widget && widget->isVisible() &&
            std::find(windows.begin(), windows.end(), widget->window()) == windows.end())
            windows.push_back(widget->window());
    }
    // The widgets have marked what their new state changed; paint all of it
    // now, in one pass per window, as the event loop would. A repaint per
    // control would paint and flush the window once for each.
    for (QWidget* window : windows) {
        QEvent paintNow(QEvent::UpdateRequest);
        QCoreApplication::sendEvent(window, &paintNow);
    }
    // Read again after painting, so the time painting took does not count toward the next
    // interval.
    lastFlushNs_ = clock_();
}

// ---------------------------------------------------------------- TControl

TControl::TControl(const ControlContext& context, QWidget* widget)
    : context_(context), widget_(widget) {}

// isHidden asks about this widget alone, so a control in a window not yet shown can count as
// visible, where isVisible would say no.
bool TControl::Visible() const { return widget_ && !widget_->isHidden(); }

void TControl::SetVisible(bool visible) {
    if (widget_) widget_->setVisible(visible);
}

void TControl::SetBounds(int left, int top, int width, int height) {
    if (widget_) widget_->setGeometry(left, top, width, height);
}

// Without a refresher nothing would flush later, so the widget is updated on the spot.
void TControl::MarkDirty(bool mayRepaint) {
    if (context_.refresher)
        context_.refresher->MarkDirty(this, mayRepaint);
    else
        SyncWidget();
}

// ---------------------------------------------------------------- TButton

TButton::TButton(const ControlContext& context, const QString& caption)
    : TControl(context, new QPushButton(caption, context.parent)),
      button_(static_cast<QPushButton*>(widget())) {
    QObject::connect(button_, &QPushButton::clicked, button_,
                     [this] { guard()->RunUserEvent([this] { Click(); }); });
}

void TButton::Click() {
    if (OnClick) OnClick();
}

// ---------------------------------------------------------------- TCheckBox

TCheckBox::TCheckBox(const ControlContext& context, const QString& caption, bool checked)
    : TControl(context, new WholeAreaCheckBox(caption, context.parent)),
      box_(static_cast<QCheckBox*>(widget())),
      checked_(checked) {
    box_->setChecked(checked);
    QObject::connect(box_, &QCheckBox::clicked, box_, [this](bool state) {
        guard()->RunUserEvent([this, state] { UserClicked(state); });
    });
}

// Model and widget both hold the new state before OnClick runs, so the handler reads the new
// value. The early return also ends the recursion when a handler sets the same state again.
void TCheckBox::SetChecked(bool checked) {
    if (checked == checked_) return;
    checked_ = checked;
    {
        QSignalBlocker block(box_);
        box_->setChecked(checked);
    }
    if (OnClick) OnClick();
}

void TCheckBox::UserClicked(bool checked) {
    // The widget has already toggled; take its state into the model and run
    // the handler as a change from code would.
    if (checked == checked_) return;
    checked_ = checked;
    if (OnClick) OnClick();
}

// ---------------------------------------------------------------- TEdit

TEdit::TEdit(const ControlContext& context, const QString& text)
    : TControl(context, new QLineEdit(text, context.parent)),
      edit_(static_cast<QLineEdit*>(widget())),
      text_(text) {
    // textEdited reports typing but not setText, so SyncWidget does not lead back here. Typed text
    // replaces a number still waiting to be formatted.
    QObject::connect(edit_, &QLineEdit::textEdited, edit_, [this](const QString& edited) {
        text_ = edited;
        number_.reset();
    });
}

// A number from SetNumber is turned into text only when someone asks, so a value replaced before
// the next flush need not be formatted. The returned reference is to text_ itself and shows later
// edits.
const QString& TEdit::Text() const {
    if (number_) {
        text_ = IntText(*number_);
        number_.reset();
    }
    return text_;
}

void TEdit::SetText(const QString& text) {
    // Text() also clears number_, which matters here: a number left pending would overwrite the
    // new text_ at the next Text().
    if (text == Text()) return;
    text_ = text;
    MarkDirty();
}

void TEdit::SetNumber(int64_t value) {
    if (number_) {
        // Two numbers' decimal texts differ exactly when the numbers do.
        if (*number_ == value) return;
    } else {
        char digits[kNumberTextCapacity];
        const char* end = WriteInt(digits, value);
        // Compares in a stack buffer without building a QString: "42" equals 42 and returns, while
        // "042" differs and is replaced.
        if (text_ == QLatin1StringView(digits, end - digits)) return;
    }
    number_ = value;
    MarkDirty();
}

int32_t TEdit::ToInt() const {
    // A pending number that fits 32 bits skips the trip through text; a larger one, such as
    // 3000000000, goes to StrToInt as typed input would.
    if (number_ && *number_ >= INT32_MIN && *number_ <= INT32_MAX)
        return static_cast<int32_t>(*number_);
    return StrToInt(Text());
}

void TEdit::SetReadOnly(bool readOnly) { edit_->setReadOnly(readOnly); }

void TEdit::SyncWidget() {
    // setText moves the cursor to the end and drops the selection and undo history, so equal text
    // is left alone.
    if (edit_->text() != Text()) edit_->setText(Text());
}

// ---------------------------------------------------------------- TMemo

TMemo::TMemo(const ControlContext& context, const QByteArrayList& lines)
    : TControl(context, new MemoView(context.parent)), view_(static_cast<MemoView*>(widget())) {
    view_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    view_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    for (const QByteArray& line : lines) Add(line);
    SyncWidget();
}

void TMemo::Add(QByteArrayView line) {
    lines_.Append(line);
    MarkDirty();
}

LineStore& TMemo::Edit() {
    // No repaint now, before the lines come: the next change or the end of
    // the event shows them.
    MarkDirty(false);
    return lines_;
}

void TMemo::Clear() {
    if (lines_.IsEmpty() && view_->LineCount() == 0) return;
    lines_.Clear();
    // Tells the view to start over. After clearing 10 lines and adding 10 others before a flush,
    // the count alone would not show a change. It stays set until SyncWidget has passed it on.
    reset_ = true;
    MarkDirty();
}

void TMemo::SyncWidget() {
    view_->ShowLines(&lines_, lines_.Count(), reset_);
    reset_ = false;
}

// ---------------------------------------------------------------- TLabel

TLabel::TLabel(const ControlContext& context, const QString& caption)
    : TControl(context, new QLabel(caption, context.parent)),
      label_(static_cast<QLabel*>(widget())),
      caption_(caption) {}

void TLabel::SetCaption(const QString& caption) {
    if (caption == caption_) return;
    caption_ = caption;
    MarkDirty();
}

void TLabel::SyncWidget() {
    label_->setText(caption_);
    // Labels size themselves to their caption, keeping their top-left corner.
    label_->resize(label_->sizeHint());
}

// ---------------------------------------------------------------- TTrackBar

TTrackBar::TTrackBar(const ControlContext& context, int32_t min, int32_t max, int32_t position)
    : TControl(context, new QSlider(Qt::Horizontal, context.parent)),
      slider_(static_cast<QSlider*>(widget())),
      min_(min),
      max_(max),
      position_(position) {
    slider_->setTickPosition(QSlider::TicksBelow);
    slider_->setTickInterval(1);
    slider_->setSingleStep(1);
    slider_->setPageStep(2);
    SyncSlider();
    // Brings in the user's moves; SyncSlider blocks signals, so positions set from code do not
    // arrive here a second time.
    QObject::connect(slider_, &QSlider::valueChanged, slider_, [this](int value) {
        guard()->RunUserEvent([this, value] { SetPosition(value); });
    });
}

// A minimum above max_ is ignored. With range 0 to 10 and position 2, SetMin(5) makes MoveTo(2)
// clamp to 5, store it and run OnChange; a position still in range runs no handler.
void TTrackBar::SetMin(int32_t min) {
    if (min > max_) return;
    min_ = min;
    SyncSlider();
    MoveTo(position_);
}

void TTrackBar::SetMax(int32_t max) {
    if (max < min_) return;
    max_ = max;
    SyncSlider();
    MoveTo(position_);
}

void TTrackBar::SetPosition(int32_t position) { MoveTo(position); }

void TTrackBar::MoveTo(int32_t position) {
    const int32_t clamped = std::clamp(position, min_, max_);
    if (clamped == position_) {
        SyncSlider();
        return;
    }
    position_ = clamped;
    SyncSlider();
    if (OnChange) OnChange();
}

void TTrackBar::SyncSlider() {
    QSignalBlocker block(slider_);
    // Range before value: QSlider bounds a value to its current range, so a position valid only in
    // the new range would be cut.
    slider_->setRange(min_, max_);
    slider_->setValue(position_);
}

// ---------------------------------------------------------------- TProgressBar

TProgressBar::TProgressBar(const ControlContext& context)
    : TControl(context, new QProgressBar(context.parent)),
      bar_(static_cast<QProgressBar*>(widget())) {
    bar_->setTextVisible(false);
    KeepGrooveOf(bar_);
    SyncWidget();
}

// Throws before anything changes when the bounds would cross, where TTrackBar ignores the call.
// Moving a range therefore needs the right order: from 0..100 to 200..300, SetMax(300) must come
// first. The position follows the bounds, so a position of 30 ends at 200.
void TProgressBar::SetMin(int32_t min) {
    if (min > max_) throw RangeError(QStringLiteral("TProgressBar"));
    min_ = min;
    position_ = std::clamp(position_, min_, max_);
    MarkDirty();
}

void TProgressBar::SetMax(int32_t max) {
    if (max < min_) throw RangeError(QStringLiteral("TProgressBar"));
    max_ = max;
    position_ = std::clamp(position_, min_, max_);
    MarkDirty();
}

void TProgressBar::SetPosition(int32_t position) {
    const int32_t clamped = std::clamp(position, min_, max_);
    if (clamped == position_) return;
    position_ = clamped;
    MarkDirty();
}

void TProgressBar::SyncWidget() {
    // Qt shows an empty range as a busy animation; ours is just empty.
    if (min_ == max_) {
        bar_->setRange(0, 1);
        bar_->setValue(0);
        return;
    }
    bar_->setRange(min_, max_);
    bar_->setValue(position_);
}

// ---------------------------------------------------------------- TStatusBar

TStatusBar::TStatusBar(const ControlContext& context)
    : TControl(context, new QLabel(context.parent)), label_(static_cast<QLabel*>(widget())) {
    label_->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    label_->setIndent(2);
}

void TStatusBar::SetSimpleText(const QString& text) {
    if (text == text_) return;
    text_ = text;
    MarkDirty();
}

void TStatusBar::SetSimpleLatin1Text(QLatin1StringView text) {
    if (ReplaceLatin1(text_, text)) MarkDirty();
}

void TStatusBar::SyncWidget() { label_->setText(text_); }

// ---------------------------------------------------------------- TDriveComboBox

TDriveComboBox::TDriveComboBox(const ControlContext& context)
    : TControl(context, new QComboBox(context.parent)), combo_(static_cast<QComboBox*>(widget())) {
    QObject::connect(combo_, &QComboBox::activated, combo_, [this](int index) {
        guard()->RunUserEvent([this, index] { UserSelected(index); });
    });
}

void TDriveComboBox::UserSelected(int index) {
    // QComboBox emits activated even when the user picks the item already chosen; that runs no
    // OnChange.
    if (index == index_) return;
    index_ = index;
    if (OnChange) OnChange();
}

void TDriveComboBox::SetItems(const std::vector<DriveItem>& items, int selected) {
    items_ = items;
    // addItem on an empty combo box selects the first entry by itself. The blocker keeps that
    // quiet, and SetItemIndex then sets the wanted entry or none. OnChange does not run for a new
    // list.
    QSignalBlocker block(combo_);
    combo_->clear();
    for (const DriveItem& item : items_) combo_->addItem(DriveIcon(combo_, item.kind), item.text);
    SetItemIndex(selected);
}

void TDriveComboBox::SetItemIndex(int index) {
    // An index outside the list becomes -1, no selection, so Text() needs to test only for a
    // negative index.
    index_ = (index >= 0 && index < static_cast<int>(items_.size())) ? index : -1;
    QSignalBlocker block(combo_);
    combo_->setCurrentIndex(index_);
}

QString TDriveComboBox::Text() const {
    return index_ < 0 ? QString() : items_[static_cast<size_t>(index_)].text;
}

void TDriveComboBox::Redraw() { combo_->repaint(); }

// ---------------------------------------------------------------- TImage

class ImageView : public QWidget {
public:
    ImageView(TImage* owner, bool stretch, QWidget* parent)
        : QWidget(parent), owner_(owner), stretch_(stretch) {}

protected:
    void paintEvent(QPaintEvent*) override {
        const QImage& picture = owner_->picture_;
        if (picture.isNull()) return;
        QPainter painter(this);
        // A picture of the box's own size needs no scaling: a plain copy. One
        // made larger is filtered; one made smaller is sampled, since the
        // filter (four pixels per point) smooths nothing at the small
        // shrinks a picture decoded to fill its box comes with.
        if (stretch_ && picture.size() != size()) {
            // One short side is enough: in a 100 x 100 box an 80 x 120 picture is filtered,
            // although its height shrinks.
            if (picture.width() < width() || picture.height() < height())
                painter.setRenderHint(QPainter::SmoothPixmapTransform);
            painter.drawImage(rect(), picture);
        } else {
            painter.drawImage(0, 0, picture);
        }
    }
    void mousePressEvent(QMouseEvent* event) override {
        const QPoint p = event->position().toPoint();
        owner_->UserPressed(event->button(), event->modifiers(), p.x(), p.y());
    }

private:
    TImage* owner_;
    bool stretch_;
};

// ImageView receives this before TImage is fully built, so its constructor may only store the
// pointer; picture_ is read later, when painting.
TImage::TImage(const ControlContext& context, bool stretch)
    : TControl(context, new ImageView(this, stretch, context.parent)),
      view_(static_cast<ImageView*>(widget())),
      stretch_(stretch) {}

void TImage::SetPicture(const QImage& picture) {
    picture_ = picture;
    // A picture that covers the whole box hides what lies beneath it, so Qt
    // need not paint the background (and covered labels) first.
    const bool covers = !picture.isNull() && !picture.hasAlphaChannel() &&
                        (stretch_ || picture.size() == view_->size());
    // While this is set Qt does not clear the background, so it is worked out anew for each
    // picture. Left on for one with alpha or one too small for the box, it would leave stale
    // pixels around or behind the picture.
    view_->setAttribute(Qt::WA_OpaquePaintEvent, covers);
    view_->update();
    MarkDirty();
}

int TImage::Width() const { return view_->width(); }
int TImage::Height() const { return view_->height(); }

void TImage::UserPressed(Qt::MouseButton button, Qt::KeyboardModifiers modifiers, int x, int y) {
    guard()->RunUserEvent([=, this] {
        if (OnMouseDown) OnMouseDown(button, modifiers, x, y);
    });
}

}  // namespace gpscard
