// Pictures larger than their box are shown from a smaller scale.
#include "pictures/display_scale.h"

#include <gtest/gtest.h>

#include "pictures/jpeg_codec.h"
#include "pictures/jpeg_samples.h"
#include "support/bitmap_flip.h"

namespace gpscard {
namespace {

TEST(DisplayScaleTest, TheSmallestScaleThatStillCoversTheBox) {
    const struct {
        int width, height, boxWidth, boxHeight, eighths;
    } cases[] = {
        {2592, 1944, 640, 480, 2},  // 648 x 486
        {2560, 1920, 640, 480, 2},  // exactly the box at a quarter
        {2555, 1920, 640, 480, 4},  // a quarter would be a pixel short
        {5120, 3840, 640, 480, 1}, {1300, 970, 640, 480, 4},
        {640, 480, 640, 480, 8},   {700, 300, 640, 480, 8},  // too low for any scale below full
        {100, 80, 640, 480, 8},                              // never larger than full size
        {2592, 1944, 0, 480, 8},                             // a box of no size
    };
    for (const auto& c : cases)
        EXPECT_EQ(FillScaleEighths(c.width, c.height, c.boxWidth, c.boxHeight), c.eighths)
            << c.width << "x" << c.height << " in " << c.boxWidth << "x" << c.boxHeight;
}

uint32_t Word(const Bitmap& bitmap, int x, int y) {
    return reinterpret_cast<const uint32_t*>(bitmap.Row(y))[x];
}

TEST(DisplayScaleTest, EachPixelIsTheMeanOfThoseItCovers) {
    // 5 x 3 pixels, halved: 3 x 2, the right column and the bottom row from
    // the pixels that are there.
    Bitmap source = MakeBitmap(5, 3, 24);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 5; ++x) {
            uint8_t* pixel = source.Row(y) + 3 * x;
            pixel[0] = static_cast<uint8_t>(10 * x + 100 * y);
            pixel[1] = static_cast<uint8_t>(x == 0 ? 255 : 0);
            pixel[2] = 7;
        }
    const Bitmap shrunk = ShrinkForDisplay(source, 4);
    ASSERT_EQ(shrunk.width, 3);
    ASSERT_EQ(shrunk.height, 2);
    ASSERT_EQ(shrunk.bitsPerPixel, 32);
    const uint32_t expected[2][3] = {
        {0xff000000u | (55u << 16) | (128u << 8) | 7u,  // (0+10+100+110)/4, (255*2)/4 rounded
         0xff000000u | (75u << 16) | 7u, 0xff000000u | (90u << 16) | 7u},
        {0xff000000u | (205u << 16) | (128u << 8) | 7u, 0xff000000u | (225u << 16) | 7u,
         0xff000000u | (240u << 16) | 7u},
    };
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 3; ++x) EXPECT_EQ(Word(shrunk, x, y), expected[y][x]) << x << "," << y;
}

TEST(DisplayScaleTest, PaletteAndDisplayPixelsShrinkAlike) {
    const Bitmap rgb = samples::QuadrantBitmap(64, 48);
    Bitmap words = MakeBitmap(64, 48, 32);
    Bitmap indexed = MakeBitmap(64, 48, 8);
    for (int y = 0; y < 48; ++y)
        for (int x = 0; x < 64; ++x) {
            const uint8_t* p = rgb.Row(y) + 3 * x;
            reinterpret_cast<uint32_t*>(words.Row(y))[x] =
                0xff000000u | (uint32_t{p[0]} << 16) | (uint32_t{p[1]} << 8) | p[2];
            indexed.Row(y)[x] = static_cast<uint8_t>(y * 4 + x / 16);
        }
    for (int i = 0; i < 256; ++i)
        indexed.palette.push_back({static_cast<uint8_t>(i), static_cast<uint8_t>(255 - i), 9});
    for (int eighths : {1, 2, 4, 8}) {
        SCOPED_TRACE(eighths);
        const Bitmap a = ShrinkForDisplay(rgb, eighths);
        const Bitmap b = ShrinkForDisplay(words, eighths);
        ASSERT_EQ(a.width, 64 * eighths / 8);
        ASSERT_EQ(a.pixels, b.pixels);
        const Bitmap c = ShrinkForDisplay(indexed, eighths);
        // One row of 16 equal indices in each block of the top-left corner.
        const uint32_t first = Word(c, 0, 0);
        EXPECT_EQ(first & 0xff, 9u);
        EXPECT_EQ(((first >> 16) & 0xff) + ((first >> 8) & 0xff), 255u);
    }
}

// Odd sizes leave short blocks at the right and at the bottom: taken from
// the bottom up, the short rows are the bitmap's top ones.
TEST(DisplayScaleTest, BottomUpShrinksTheFlippedBitmap) {
    for (int bits : {8, 24, 32}) {
        Bitmap source = MakeBitmap(37, 29, bits);
        for (size_t i = 0; i < source.pixels.size(); ++i)
            source.pixels[i] = static_cast<uint8_t>(i * 7 + i / 13);
        for (int i = 0; i < 256; ++i)
            source.palette.push_back({static_cast<uint8_t>(i), static_cast<uint8_t>(i * 3), 40});
        Bitmap flipped = source;
        FlipBitmapVertically(flipped);
        for (int eighths : {1, 2, 4, 8}) {
            SCOPED_TRACE(::testing::Message() << bits << " bits, " << eighths << "/8");
            const Bitmap expected = ShrinkForDisplay(flipped, eighths);
            const Bitmap shrunk = ShrinkForDisplay(source, eighths, RowOrder::BottomUp);
            ASSERT_EQ(shrunk.width, expected.width);
            ASSERT_EQ(shrunk.height, expected.height);
            EXPECT_EQ(shrunk.pixels, expected.pixels);
        }
    }
}

TEST(DisplayScaleTest, ADecodeToFillComesAtTheChosenScale) {
    const QByteArray jpeg = EncodeJpegRgb(samples::QuadrantBitmap(256, 192), false);
    const auto* data = reinterpret_cast<const uint8_t*>(jpeg.constData());
    const struct {
        int boxWidth, boxHeight, width, height;
    } cases[] = {{64, 48, 64, 48},
                 {60, 40, 64, 48},
                 {65, 48, 128, 96},
                 {256, 192, 256, 192},
                 {0, 0, 256, 192}};
    for (const auto& c : cases) {
        const DecodedJpeg decoded =
            DecodeJpegToFill(data, static_cast<size_t>(jpeg.size()), c.boxWidth, c.boxHeight);
        EXPECT_EQ(decoded.bitmap.width, c.width) << c.boxWidth;
        EXPECT_EQ(decoded.bitmap.height, c.height) << c.boxWidth;
        EXPECT_EQ(decoded.bitmap.bitsPerPixel, 32);
    }
}

}  // namespace
}  // namespace gpscard
