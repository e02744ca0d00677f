#pragma once

// Small real JPEGs and card images for the form tests of the picture commands.

#include <QBuffer>
#include <QColor>
#include <QImage>
#include <QString>
#include <functional>

#include "fixtures/card_image_builder.h"
#include "platform/core/tick_count.h"
#include "support/form_fixture.h"

namespace gpscard::testing {

using fixtures::CardImageBuilder;
using fixtures::FixtureEntry;

// Top-left red, top-right green, bottom-left blue, bottom-right yellow.
inline const QColor kQuadrants[4] = {QColor(220, 30, 30), QColor(30, 200, 30), QColor(30, 30, 220),
                                     QColor(230, 220, 30)};

inline QByteArray EncodeWithQt(const QImage& image, int quality) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPG", quality);
    return bytes;
}

// A colour JPEG of four flat quadrants.
inline QByteArray QuadrantJpeg(int width, int height) {
    QImage image(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            image.setPixelColor(x, y, kQuadrants[(y >= height / 2 ? 2 : 0) + (x >= width / 2)]);
    return EncodeWithQt(image, 95);
}

// A tiny grayscale JPEG, small enough for one sector.
inline QByteArray TinyJpeg() {
    QImage image(8, 8, QImage::Format_Grayscale8);
    image.fill(128);
    return EncodeWithQt(image, 50);
}

// The quadrant (0..3, as kQuadrants) whose colour is nearest to the colour
// at the middle of quadrant q of the picture.
inline int QuadrantSeenAt(const QImage& picture, int q) {
    const int x = picture.width() / 4 + (q % 2) * picture.width() / 2;
    const int y = picture.height() / 4 + (q / 2) * picture.height() / 2;
    const QColor c = picture.pixelColor(x, y);
    int best = -1;
    int bestDistance = 1 << 30;
    for (int i = 0; i < 4; ++i) {
        const int d = std::abs(c.red() - kQuadrants[i].red()) +
                      std::abs(c.green() - kQuadrants[i].green()) +
                      std::abs(c.blue() - kQuadrants[i].blue());
        if (d < bestDistance) {
            bestDistance = d;
            best = i;
        }
    }
    return bestDistance < 90 ? best : -1;
}

inline FixtureEntry PictureEntry(const QByteArray& file, const QByteArray& content, int hour = 8,
                                 int minute = 5, int second = 30) {
    return fixtures::NamedEntry("BILDER", file)
        .Time(static_cast<uint8_t>(hour), static_cast<uint8_t>(minute),
              static_cast<uint8_t>(second))
        .Content(content);
}

// Runs its probe at every reading, before handing on the fake's value:
// a look at the controls at the moments the command reads the clock.
class ProbeTicks : public TickSource {
public:
    explicit ProbeTicks(FakeTicks& inner) : inner_(inner) {}
    std::function<void()> probe;
    uint32_t GetTickCount() override {
        if (probe) probe();
        return inner_.GetTickCount();
    }

private:
    FakeTicks& inner_;
};

// Form tests for the picture commands: the card goes in as a drive (a
// regular file) or as a loaded image.
class PictureFormTest : public FormTest {
protected:
    // The card as the selected drive; call before Form().
    void UseDrive(const CardImageBuilder& card) { UseCard(card.Build(), false); }
    // The card as a loaded image file.
    void UseImage(const CardImageBuilder& card) { UseCard(card.Build(), true); }
    // Creates the form with the probe in place of the plain fake clock.
    TForm1& ProbedForm() {
        form = std::make_unique<TForm1>(FormServices{&dialogs, &errors, &probe, &drives, &device});
        return *form;
    }
    // A user's toggle and slider move, through the form's event guard.
    void UserCheck(TCheckBox& box, bool checked) {
        Form().RunUserEvent([&box, checked] { box.SetChecked(checked); });
    }
    void UserMove(int32_t position) {
        Form().RunUserEvent([this, position] { Form().TrackBar1.SetPosition(position); });
    }
    void SetRange(const char* from, const char* to) {
        Form().Edit6.SetText(QString::fromLatin1(from));
        Form().Edit7.SetText(QString::fromLatin1(to));
    }

    ProbeTicks probe{ticks};
};

}  // namespace gpscard::testing
