/*
 * Paints the groove of a progress bar or scroll bar from an image instead of drawing it anew each
 * time. KeepGrooveOf gives a widget its own proxy style, whose two draw overrides pick out the
 * groove and pass it to DrawKept; other drawing goes on to the base style. DrawKept redraws the
 * image only when its key changes. There is one image per style object, so each widget needs its
 * own.
 */
#include "platform/widgets/kept_groove.h"

#include <QImage>
#include <QPainter>
#include <QProxyStyle>
#include <QStyleOption>
#include <QWidget>
#include <type_traits>

namespace gpscard {
namespace {

// Reads pixels as 32-bit QRgb, so the image must have a 32-bit format, as the one from DrawKept
// has.
bool IsOpaque(const QImage& image) {
    for (int y = 0; y < image.height(); ++y) {
        const auto* pixel = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        for (int x = 0; x < image.width(); ++x)
            if (qAlpha(pixel[x]) != 255) return false;
    }
    return true;
}

class KeptGrooveStyle : public QProxyStyle {
public:
    // Naming the style makes QProxyStyle create a fresh base instance; handing it the current
    // style object would take ownership of a style other widgets may share. setStyle takes no
    // ownership, so the widget is made the parent and deletes this style.
    explicit KeptGrooveStyle(QWidget* widget) : QProxyStyle(widget->style()->name()) {
        setParent(widget);
    }

    void drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                     const QWidget* widget) const override {
        const auto* bar = qstyleoption_cast<const QStyleOptionProgressBar*>(option);
        if (element != CE_ProgressBarGroove || !bar)
            return QProxyStyle::drawControl(element, option, painter, widget);
        DrawKept(*bar, painter, [&](const QStyleOptionProgressBar& atOrigin, QPainter* into) {
            // The qualified call goes to the base style; a virtual one would come back here and
            // recurse.
            QProxyStyle::drawControl(element, &atOrigin, into, widget);
        });
    }

    void drawComplexControl(ComplexControl control, const QStyleOptionComplex* option,
                            QPainter* painter, const QWidget* widget) const override {
        const auto* bar = qstyleoption_cast<const QStyleOptionSlider*>(option);
        if (control != CC_ScrollBar || !bar || !(bar->subControls & SC_ScrollBarGroove))
            return QProxyStyle::drawComplexControl(control, option, painter, widget);
        QStyleOptionSlider groove = *bar;
        groove.subControls = SC_ScrollBarGroove;
        DrawKept(groove, painter, [&](const QStyleOptionSlider& atOrigin, QPainter* into) {
            QProxyStyle::drawComplexControl(control, &atOrigin, into, widget);
        });
        // The groove bit is cleared so that the base style does not draw the groove a second time;
        // slider and buttons go on top of the copy.
        QStyleOptionSlider rest = *bar;
        rest.subControls &= ~SC_ScrollBarGroove;
        QProxyStyle::drawComplexControl(control, &rest, painter, widget);
    }

private:
    // Draws the groove of `option` from the kept picture, drawn anew by
    // `draw(atOrigin, painter)` when what it depends on has changed.
    template <class Option, class Draw>
    void DrawKept(const Option& option, QPainter* painter, const Draw& draw) const {
        const qreal ratio = painter->device()->devicePixelRatio();
        int active = 0;
        if constexpr (std::is_base_of_v<QStyleOptionComplex, Option>)
            active = static_cast<int>(option.activeSubControls);
        // The key leaves out the position of the rect and the bar's value, so a moving bar keeps
        // its picture.
        if (groove_.isNull() || size_ != option.rect.size() || ratio_ != ratio ||
            state_ != option.state || active_ != active || palette_ != option.palette.cacheKey() ||
            direction_ != option.direction) {
            size_ = option.rect.size();
            ratio_ = ratio;
            state_ = option.state;
            active_ = active;
            palette_ = option.palette.cacheKey();
            direction_ = option.direction;
            // The image is in device pixels: a 16 by 300 groove at ratio 2 gets 32 by 600. Its
            // memory starts undefined, so it is cleared before a groove that may not cover its
            // corners.
            groove_ = QImage(size_ * ratio, QImage::Format_ARGB32_Premultiplied);
            groove_.setDevicePixelRatio(ratio);
            groove_.fill(Qt::transparent);
            Option atOrigin = option;
            atOrigin.rect.moveTo(0, 0);
            {
                // The inner block ends the painter before the image is examined and converted.
                QPainter into(&groove_);
                draw(atOrigin, &into);
            }
            // An opaque groove is copied as it is, without blending (which
            // would go to the worker threads again for a tall one).
            if (IsOpaque(groove_)) groove_.convertTo(QImage::Format_RGB32);
        }
        painter->drawImage(option.rect.topLeft(), groove_);
    }

    // The picture and the key it was drawn for; they change together, and are mutable because a
    // style's draw functions are const.
    mutable QImage groove_;
    mutable QSize size_;
    mutable qreal ratio_ = 0;
    mutable QStyle::State state_;
    mutable int active_ = 0;
    mutable qint64 palette_ = 0;
    mutable Qt::LayoutDirection direction_ = Qt::LeftToRight;
};

}  // namespace

void KeepGrooveOf(QWidget* widget) { widget->setStyle(new KeptGrooveStyle(widget)); }

}  // namespace gpscard
