// Decoding for display: the colours of the plain decode, in 32-bit pixels.
#include <gtest/gtest.h>

#include "pictures/jpeg_samples.h"
#include "platform/core/platform_error.h"

namespace gpscard {
namespace {

struct DisplayCase {
    const char* name;
    bool progressive;
    int width, height;
};

class DisplayDecodeTest : public ::testing::TestWithParam<DisplayCase> {};

// Both decoders get the same bytes, so coding loss is equal on both sides and the colours must
// match exactly, with no tolerance.
TEST_P(DisplayDecodeTest, GivesEveryPixelThePlainDecodesColour) {
    const DisplayCase c = GetParam();
    const QByteArray jpeg =
        EncodeJpegRgb(samples::QuadrantBitmap(c.width, c.height), c.progressive);
    // Points into the QByteArray, which must therefore live until both decodes are done.
    const auto* data = reinterpret_cast<const uint8_t*>(jpeg.constData());
    const DecodedJpeg plain = DecodeJpeg(data, static_cast<size_t>(jpeg.size()));
    const DecodedJpeg shown = DecodeJpegForDisplay(data, static_cast<size_t>(jpeg.size()));
    ASSERT_EQ(shown.bitmap.bitsPerPixel, 32);
    EXPECT_EQ(shown.progressive, c.progressive);

    const QImage expected = ToQImage(plain.bitmap);
    const QImage actual = ToQImage(shown.bitmap);
    ASSERT_EQ(actual.format(), QImage::Format_RGB32);
    ASSERT_EQ(actual.size(), expected.size());
    // Counting mismatches gives one failure with a total instead of up to 3,072 separate ones for
    // a 64 x 48 picture.
    int wrong = 0;
    for (int y = 0; y < c.height; ++y)
        for (int x = 0; x < c.width; ++x)
            if (actual.pixel(x, y) != expected.pixel(x, y)) ++wrong;
    EXPECT_EQ(wrong, 0);
    // Opaque: the filler byte is 0xff, as the format requires.
    EXPECT_EQ(qAlpha(reinterpret_cast<const QRgb*>(actual.constScanLine(0))[0]), 255);
}

// 37 x 21 is no multiple of the 8-pixel JPEG block, so the last blocks of each row and column are
// only partly used.
INSTANTIATE_TEST_SUITE_P(Pictures, DisplayDecodeTest,
                         ::testing::Values(DisplayCase{"Baseline", false, 64, 48},
                                           DisplayCase{"Progressive", true, 64, 48},
                                           DisplayCase{"OddSize", false, 37, 21}),
                         [](const auto& param) { return param.param.name; });

// Only colour pictures become 32-bit; a one-component JPEG keeps indices, which mean nothing
// without the palette.
TEST(DisplayDecodeTest, GrayscaleStaysEightBitsWithItsPalette) {
    const QByteArray jpeg = samples::GrayscaleJpeg(32, 32, false);
    const DecodedJpeg shown = DecodeJpegForDisplay(
        reinterpret_cast<const uint8_t*>(jpeg.constData()), static_cast<size_t>(jpeg.size()));
    EXPECT_EQ(shown.bitmap.bitsPerPixel, 8);
    EXPECT_FALSE(shown.bitmap.palette.empty());
}

TEST(DisplayDecodeTest, ABrokenPictureRaisesTheLibraryCode) {
    const QByteArray notJpeg("plain text, no picture");
    try {
        DecodeJpegForDisplay(reinterpret_cast<const uint8_t*>(notJpeg.constData()),
                             static_cast<size_t>(notJpeg.size()));
        // Reached only if the decode returns normally; bad input must throw rather than give an
        // empty bitmap.
        FAIL() << "no error";
    } catch (const PlatformError& error) {
        EXPECT_EQ(error.message(), "JPEG-Fehler #53");
    }
}

}  // namespace
}  // namespace gpscard
