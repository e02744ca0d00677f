#pragma once

#include <QByteArrayList>
#include <QElapsedTimer>
#include <QImage>
#include <QLatin1StringView>
#include <QPointer>
#include <QString>
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include "platform/core/drive_list.h"
#include "platform/core/line_store.h"

class QWidget;
class QPushButton;
class QCheckBox;
class QLineEdit;
class QLabel;
class QSlider;
class QProgressBar;
class QComboBox;

namespace gpscard {

// Every user event (a click, a toggle, a slider move, a mouse press) runs
// through this, so that errors are caught and shown in exactly one place.
class EventGuard {
public:
    virtual ~EventGuard() = default;
    virtual void RunUserEvent(const std::function<void()>& action) = 0;
};

class TControl;
class MemoView;

// Pushes model state into the widgets in batches: at most every ~50 ms while
// a command runs, and once when it has ended. Commands never wait for it.
//
// A loop over entries makes millions of changes a second; reading the clock
// at each would cost more than the change. The clock is read once per
// budget of changes instead, the budget sized from the pace of the changes
// since the last reading to fall about a millisecond apart, and never more
// than kMaxChangesPerReading. A sudden slowdown can so delay a repaint by one
// budget of slow changes.
class UiRefresher {
public:
    static constexpr qint64 kRepaintIntervalNs = 50'000'000;
    static constexpr qint64 kReadingIntervalNs = 1'000'000;
    static constexpr int kMaxChangesPerReading = 256;

    // Nanoseconds on a steady clock; the default reads QElapsedTimer.
    using Clock = std::function<qint64()>;
    explicit UiRefresher(Clock clock = {});
    // A change to `control`; with `mayRepaint`, one that counts toward the
    // next clock reading, which repaints when the interval is over.
    void MarkDirty(TControl* control, bool mayRepaint = true);
    void FlushNow();

private:
    void ReadClock();

    std::vector<TControl*> dirty_;
    Clock clock_;
    QElapsedTimer timer_;
    qint64 lastFlushNs_ = 0;
    qint64 lastReadingNs_ = 0;
    int changesSinceReading_ = 0;
    int budget_ = 1;  // changes until the next reading
};

struct ControlContext {
    QWidget* parent = nullptr;
    EventGuard* guard = nullptr;
    UiRefresher* refresher = nullptr;
};

class TControl {
public:
    virtual ~TControl() = default;
    TControl(const TControl&) = delete;
    TControl& operator=(const TControl&) = delete;

    bool Visible() const;
    void SetVisible(bool visible);
    void SetBounds(int left, int top, int width, int height);
    QWidget* widget() const { return widget_; }

    // Copies model state into the widget, which marks for repainting what
    // changed; called by the refresher.
    virtual void SyncWidget() {}

protected:
    TControl(const ControlContext& context, QWidget* widget);
    void MarkDirty(bool mayRepaint = true);
    EventGuard* guard() const { return context_.guard; }

private:
    friend class UiRefresher;
    ControlContext context_;
    QPointer<QWidget> widget_;
    bool dirty_ = false;
};

class TButton : public TControl {
public:
    TButton(const ControlContext& context, const QString& caption);
    std::function<void()> OnClick;
    // The click as a command invokes it: the handler runs at once, nested,
    // visible or not.
    void Click();

private:
    QPushButton* button_;
};

class TCheckBox : public TControl {
public:
    TCheckBox(const ControlContext& context, const QString& caption, bool checked);
    std::function<void()> OnClick;
    bool Checked() const { return checked_; }
    // Runs OnClick only when the state really changes, after the change.
    void SetChecked(bool checked);

private:
    void UserClicked(bool checked);
    QCheckBox* box_;
    bool checked_;
};

class TEdit : public TControl {
public:
    TEdit(const ControlContext& context, const QString& text);
    const QString& Text() const;
    void SetText(const QString& text);
    // The decimal text of `value`, as SetText(IntText(value)) sets it. The
    // text is made only when it is read: a loop over entries sets its fields
    // once per entry and reads them far less often.
    void SetNumber(int64_t value);
    // StrToInt(Text()), without making the text of a number just set.
    int32_t ToInt() const;
    void SetReadOnly(bool readOnly);
    void SyncWidget() override;

private:
    QLineEdit* edit_;
    mutable QString text_;
    mutable std::optional<int64_t> number_;  // set, and its text not yet made
};

// Keeps its lines in memory as the bytes the program wrote (CP1252), cut at
// a line's first zero byte as the widget would show it, in one buffer laid
// out as a text file holds them. The widget paints straight from these
// lines, so a sync only tells it how many there are.
class TMemo : public TControl {
public:
    TMemo(const ControlContext& context, const QByteArrayList& lines);
    void Add(QByteArrayView line);
    // The lines, for writing lines in place with a LineBuilder; marks the
    // memo for repainting.
    LineStore& Edit();
    void Clear();
    qsizetype Count() const { return lines_.Count(); }
    QByteArrayView Line(qsizetype i) const { return lines_.Line(i); }
    // A copy of the lines; for a look at a few of them.
    QByteArrayList Lines() const { return lines_.ToList(); }
    // The text file of the lines: each followed by CR LF.
    QByteArrayView TextCrLf() const { return lines_.TextCrLf(); }
    void SyncWidget() override;
    MemoView* view() const { return view_; }

private:
    MemoView* view_;
    LineStore lines_{LineStore::Zeros::CutLine};
    bool reset_ = true;  // the lines were replaced since the last sync
};

class TLabel : public TControl {
public:
    TLabel(const ControlContext& context, const QString& caption);
    const QString& Caption() const { return caption_; }
    void SetCaption(const QString& caption);
    void SyncWidget() override;

private:
    QLabel* label_;
    QString caption_;
};

class TTrackBar : public TControl {
public:
    TTrackBar(const ControlContext& context, int32_t min, int32_t max, int32_t position);
    std::function<void()> OnChange;
    int32_t Min() const { return min_; }
    int32_t Max() const { return max_; }
    int32_t Position() const { return position_; }
    // A new minimum above the maximum (maximum below the minimum) is ignored;
    // otherwise the position is clamped into the new range. OnChange runs
    // only when the position really moves.
    void SetMin(int32_t min);
    void SetMax(int32_t max);
    void SetPosition(int32_t position);

private:
    void MoveTo(int32_t position);
    void SyncSlider();
    QSlider* slider_;
    int32_t min_, max_, position_;
};

class TProgressBar : public TControl {
public:
    TProgressBar(const ControlContext& context);
    int32_t Min() const { return min_; }
    int32_t Max() const { return max_; }
    int32_t Position() const { return position_; }
    // Both raise "Eigenschaft TProgressBar außerhalb des gültigen Bereichs"
    // for a range whose maximum would lie below its minimum.
    void SetMin(int32_t min);
    void SetMax(int32_t max);
    void SetPosition(int32_t position);  // clamped into the range
    void SyncWidget() override;

private:
    QProgressBar* bar_;
    int32_t min_ = 0, max_ = 100, position_ = 0;
};

class TStatusBar : public TControl {
public:
    explicit TStatusBar(const ControlContext& context);
    const QString& SimpleText() const { return text_; }
    void SetSimpleText(const QString& text);
    // The same for a Latin-1 text, written into the held text in place: for
    // a text that changes with every sector.
    void SetSimpleLatin1Text(QLatin1StringView text);
    void SyncWidget() override;

private:
    QLabel* label_;
    QString text_;
};

class TDriveComboBox : public TControl {
public:
    explicit TDriveComboBox(const ControlContext& context);
    // Runs when the user picks another item; a change from code runs nothing.
    std::function<void()> OnChange;
    void SetItems(const std::vector<DriveItem>& items, int selected);
    const std::vector<DriveItem>& Items() const { return items_; }
    int ItemIndex() const { return index_; }
    void SetItemIndex(int index);  // runs nothing
    // The text of the selected item; empty when none is selected.
    QString Text() const;
    void Redraw();

private:
    void UserSelected(int index);
    QComboBox* combo_;
    std::vector<DriveItem> items_;
    int index_ = -1;
};

class ImageView;

class TImage : public TControl {
public:
    TImage(const ControlContext& context, bool stretch);
    std::function<void(Qt::MouseButton, Qt::KeyboardModifiers, int x, int y)> OnMouseDown;
    const QImage& Picture() const { return picture_; }
    void SetPicture(const QImage& picture);
    int Width() const;
    int Height() const;

private:
    friend class ImageView;
    void UserPressed(Qt::MouseButton button, Qt::KeyboardModifiers modifiers, int x, int y);
    ImageView* view_;
    bool stretch_;
    QImage picture_;
};

}  // namespace gpscard
