// A picture far larger than Image1 is shown from a smaller scale, flipped or
// not: stretched to the box it looks as the full picture does.
#include <gtest/gtest.h>

#include <QImage>
#include <cmath>
#include <cstdlib>

#include "pictures/jpeg_codec.h"
#include "pictures/jpeg_samples.h"
#include "pictures/picture_cards.h"
#include "support/image_difference.h"

namespace gpscard::testing {
namespace {

constexpr int kWidth = 2592, kHeight = 1944;

struct ScaleCase {
    const char* name;
    bool progressive;
    bool flip, mirror;
    // From a loaded card image rather than from a drive.
    bool image = false;
};

void PrintTo(const ScaleCase& c, std::ostream* os) { *os << c.name; }

QImage AtBox(const QImage& picture, QSize box) {
    return picture.convertToFormat(QImage::Format_RGB32)
        .scaled(box, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

class BrowserScaleTest : public PictureFormTest, public ::testing::WithParamInterface<ScaleCase> {};

TEST_P(BrowserScaleTest, ShowsWhatTheFullPictureShowsAtTheBoxSize) {
    const ScaleCase& c = GetParam();
    const QByteArray picture =
        EncodeJpegRgb(samples::QuadrantBitmap(kWidth, kHeight), c.progressive);
    const CardImageBuilder card =
        CardImageBuilder().Add(PictureEntry("A", picture)).Add(PictureEntry("B", picture));
    TForm1& f = UseCard(card.Build(), c.image);
    UserCheck(f.CheckBox6, c.flip);
    UserCheck(f.CheckBox7, c.mirror);
    UserCheck(f.CheckBox3, true);
    EXPECT_TRUE(errors.shown.isEmpty()) << errors.shown.join('|').toStdString();

    // Scroll.jpg stays full size: the picture itself, or it turned.
    const QByteArray scroll = ReadFile("Scroll.jpg");
    if (!c.flip) {
        EXPECT_TRUE(scroll == picture);
    }
    const QImage written = QImage::fromData(scroll);
    ASSERT_EQ(written.size(), QSize(kWidth, kHeight));
    EXPECT_EQ(samples::ReadHeader(scroll)->progressive, c.progressive);

    // Image1 holds a quarter of each side, the smallest scale above its box.
    const QSize box(f.Image1.Width(), f.Image1.Height());
    ASSERT_EQ(box, QSize(640, 480));
    const QImage shown = f.Image1.Picture();
    EXPECT_EQ(shown.size(), QSize(kWidth / 4, kHeight / 4));
    for (int q = 0; q < 4; ++q)
        EXPECT_EQ(QuadrantSeenAt(shown, q), QuadrantSeenAt(written, q)) << q;

    // Stretched to the box as the window paints it, it is the full decode of
    // the written file stretched alike, but for rounding and the loss of one
    // encoding.
    const ImageDifference d = CompareImages(AtBox(shown, box), AtBox(written, box));
    EXPECT_LT(d.mean, 0.5);
    EXPECT_LE(d.largest, 48);
}

INSTANTIATE_TEST_SUITE_P(
    Pictures, BrowserScaleTest,
    ::testing::Values(ScaleCase{"Baseline", false, false, false},
                      ScaleCase{"Progressive", true, false, false},
                      ScaleCase{"BaselineFlipped", false, true, false},
                      ScaleCase{"ProgressiveTurned", true, true, true},
                      ScaleCase{"BaselineFromImage", false, false, false, true},
                      ScaleCase{"FlippedFromImage", false, true, false, true}),
    [](const ::testing::TestParamInfo<ScaleCase>& param) { return param.param.name; });

}  // namespace
}  // namespace gpscard::testing
