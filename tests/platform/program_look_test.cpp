#include <gtest/gtest.h>

#include <QImage>
#include <QPixmap>

#include "platform/widgets/program_look.h"

namespace gpscard {
namespace {

// The icon the window manager shows: drawn from the SVG, not an empty one.
TEST(ProgramLookTest, TheProgramIconDrawsTheProgramsPicture) {
    const QIcon icon = ProgramIcon();
    ASSERT_FALSE(icon.isNull());
    for (const int size : {16, 32, 64}) {
        const QImage image = icon.pixmap(size, size).toImage();
        ASSERT_EQ(image.width(), size);
        int opaque = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x) opaque += qAlpha(image.pixel(x, y)) == 255;
        // A picture, neither empty nor one block of paint.
        EXPECT_GT(opaque, size * size / 4) << size;
        EXPECT_LT(image.pixel(0, 0), 0x01000000u) << size;  // a transparent corner
    }
}

}  // namespace
}  // namespace gpscard
