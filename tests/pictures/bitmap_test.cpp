/*
 * Checks the row layout of bitmaps, their vertical flip, their horizontal mirroring and their
 * conversion to QImage. Most tests start from a bitmap whose bytes are numbered by row and place,
 * so that a byte that ends up elsewhere can be told by its value. The flip works on a copy in
 * place, while mirroring and conversion are called both with a bitmap that is kept and with one
 * that is moved from, and both calls must give the same picture.
 */
#include "pictures/bitmap.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/bitmap_flip.h"

namespace gpscard {
namespace {

// A padding byte of its own for every row, which no routine may move.
uint8_t PaddingOf(int y) { return static_cast<uint8_t>(0xE0 + y); }

// Every pixel byte tells its row and place within the row.
Bitmap NumberedBitmap(int width, int height, int bitsPerPixel) {
    Bitmap bitmap = MakeBitmap(width, height, bitsPerPixel);
    const size_t length = RowLength(bitmap);
    for (int y = 0; y < height; ++y) {
        uint8_t* row = bitmap.Row(y);
        // Byte 3 of row 2 gets 2 * 40 + 3 = 83. The values stay distinct for rows of up to 40
        // pixel bytes and up to six rows, where the largest is 5 * 40 + 39 = 239. Larger shapes
        // would repeat values, and a misplaced pixel could go unnoticed.
        for (size_t i = 0; i < bitmap.rowBytes; ++i)
            row[i] = i < length ? static_cast<uint8_t>(y * 40 + i) : PaddingOf(y);
    }
    // Red rises while green falls, so swapped channels or a wrong index change the colour. The
    // 8-bit shapes used here must keep their pixel values below 236 to stay within this palette.
    if (bitsPerPixel == 8) {
        for (int i = 0; i < 236; ++i)
            bitmap.palette.push_back({static_cast<uint8_t>(i), static_cast<uint8_t>(255 - i), 7});
    }
    return bitmap;
}

std::vector<uint8_t> RowBytes(const Bitmap& bitmap, int y) {
    return {bitmap.Row(y), bitmap.Row(y) + bitmap.rowBytes};
}

// Stops at the last pixel byte, unlike RowBytes, so comparisons made with it say nothing about the
// padding.
std::vector<uint8_t> PixelBytes(const Bitmap& bitmap, int y) {
    return {bitmap.Row(y), bitmap.Row(y) + RowLength(bitmap)};
}

struct Shape {
    int width;
    int height;
    int bitsPerPixel;
};

// GoogleTest accepts letters, digits and underscores in these names and needs each to be unique
// within a suite, so a shape may be listed once per suite. Shape{7, 2, 24} becomes 7x2_24bit.
std::string ShapeName(const testing::TestParamInfo<Shape>& info) {
    return std::to_string(info.param.width) + "x" + std::to_string(info.param.height) + "_" +
           std::to_string(info.param.bitsPerPixel) + "bit";
}

TEST(BitmapTest, RowsArePaddedToFourBytes) {
    const Bitmap gray = MakeBitmap(5, 3, 8);
    EXPECT_EQ(RowLength(gray), 5u);
    EXPECT_EQ(gray.rowBytes, 8u);
    const Bitmap colour = MakeBitmap(5, 3, 24);
    EXPECT_EQ(RowLength(colour), 15u);
    EXPECT_EQ(colour.rowBytes, 16u);
    // Three rows of 16 bytes: the last row is padded as well.
    EXPECT_EQ(colour.pixels.size(), 48u);
}

class FlipTest : public testing::TestWithParam<Shape> {};

TEST_P(FlipTest, SwapsRowsAndLeavesPadding) {
    const Shape shape = GetParam();
    const Bitmap original = NumberedBitmap(shape.width, shape.height, shape.bitsPerPixel);
    Bitmap flipped = original;
    FlipBitmapVertically(flipped);
    ASSERT_EQ(flipped.width, original.width);
    ASSERT_EQ(flipped.height, original.height);
    const size_t length = RowLength(original);
    for (int y = 0; y < shape.height; ++y) {
        // Pixel bytes come from the opposite row, but the padding stays with the row's position.
        // With five rows, row 0 must hold the pixels of row 4 followed by 0xE0, not 0xE4. Where
        // the pixels fill the row, as with 3 pixels of 32 bits, the fill covers an empty range.
        std::vector<uint8_t> expected = RowBytes(original, shape.height - 1 - y);
        std::fill(expected.begin() + static_cast<ptrdiff_t>(length), expected.end(), PaddingOf(y));
        EXPECT_EQ(RowBytes(flipped, y), expected) << "row " << y;
    }
    EXPECT_EQ(flipped.palette, original.palette);
}

// A plain TEST beside the fixture of the same name: the parameterized tests are registered as
// Shapes/FlipTest, so the two groups stay apart.
TEST(FlipTest, OddHeightKeepsTheMiddleRow) {
    for (int bits : {8, 24}) {
        const Bitmap original = NumberedBitmap(3, 5, bits);
        Bitmap flipped = original;
        FlipBitmapVertically(flipped);
        EXPECT_EQ(PixelBytes(flipped, 0), PixelBytes(original, 4));
        EXPECT_EQ(PixelBytes(flipped, 4), PixelBytes(original, 0));
        EXPECT_EQ(PixelBytes(flipped, 1), PixelBytes(original, 3));
        EXPECT_EQ(PixelBytes(flipped, 3), PixelBytes(original, 1));
        // Row 2 of five is its own opposite, as 5 - 1 - 2 = 2.
        EXPECT_EQ(PixelBytes(flipped, 2), PixelBytes(original, 2));
        EXPECT_NE(PixelBytes(flipped, 0), PixelBytes(original, 0));
    }
}

TEST(FlipTest, HeightOneIsUnchanged) {
    for (int bits : {8, 24}) {
        const Bitmap original = NumberedBitmap(7, 1, bits);
        Bitmap flipped = original;
        FlipBitmapVertically(flipped);
        // Compares the whole buffer, so the padding byte of the 8-bit row and the three of the
        // 24-bit row must survive too.
        EXPECT_EQ(flipped.pixels, original.pixels);
    }
}

// Odd and even heights, a single row, and rows with and without padding: 7 pixels of 24 bits take
// 21 bytes in a row of 24, while 3 of 32 bits fill their 12 exactly.
INSTANTIATE_TEST_SUITE_P(Shapes, FlipTest,
                         testing::Values(Shape{7, 1, 8}, Shape{7, 2, 24}, Shape{5, 5, 8},
                                         Shape{5, 5, 24}, Shape{3, 6, 16}, Shape{3, 4, 32}),
                         ShapeName);

class MirrorTest : public testing::TestWithParam<Shape> {};

TEST_P(MirrorTest, ReversesColumnsKeepingFormatAndPalette) {
    const Shape shape = GetParam();
    const Bitmap source = NumberedBitmap(shape.width, shape.height, shape.bitsPerPixel);
    Bitmap handedOver = source;
    const Bitmap copied = MirrorBitmapHorizontally(source);
    // handedOver is given up here and not read again; source stays whole as the reference for both
    // results.
    const Bitmap inPlace = MirrorBitmapHorizontally(std::move(handedOver));
    const int pixelBytes = shape.bitsPerPixel / 8;
    for (const Bitmap* mirrored : {&copied, &inPlace}) {
        SCOPED_TRACE(mirrored == &copied ? "copied" : "in place");
        ASSERT_EQ(mirrored->width, source.width);
        ASSERT_EQ(mirrored->height, source.height);
        ASSERT_EQ(mirrored->bitsPerPixel, source.bitsPerPixel);
        ASSERT_EQ(mirrored->rowBytes, source.rowBytes);
        EXPECT_EQ(mirrored->palette, source.palette);
        for (int y = 0; y < shape.height; ++y) {
            for (int x = 0; x < shape.width; ++x) {
                const uint8_t* got = mirrored->Row(y) + x * pixelBytes;
                // Pixels move as whole groups of bytes: in a row of five, pixel 1 must equal
                // source pixel 3 with its bytes in the same order. Reversing the row byte by byte
                // would swap the channels and fail here.
                const uint8_t* want = source.Row(y) + (shape.width - 1 - x) * pixelBytes;
                EXPECT_EQ(std::vector<uint8_t>(got, got + pixelBytes),
                          std::vector<uint8_t>(want, want + pixelBytes))
                    << "pixel " << x << "," << y;
            }
        }
    }
}

// With 24 bits the single pixel still has three bytes, and their order must not change.
TEST(MirrorTest, WidthOneIsUnchanged) {
    for (int bits : {8, 24}) {
        const Bitmap source = NumberedBitmap(1, 4, bits);
        Bitmap handedOver = source;
        const Bitmap copied = MirrorBitmapHorizontally(source);
        const Bitmap inPlace = MirrorBitmapHorizontally(std::move(handedOver));
        for (int y = 0; y < 4; ++y) {
            EXPECT_EQ(PixelBytes(copied, y), PixelBytes(source, y));
            EXPECT_EQ(PixelBytes(inPlace, y), PixelBytes(source, y));
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Shapes, MirrorTest,
                         testing::Values(Shape{1, 3, 8}, Shape{2, 2, 24}, Shape{5, 3, 8},
                                         Shape{5, 3, 24}, Shape{4, 2, 24}, Shape{3, 2, 16},
                                         Shape{3, 2, 32}),
                         ShapeName);

TEST(ToQImageTest, ShowsPaletteAndRgbColours) {
    Bitmap gray = NumberedBitmap(5, 3, 8);
    Bitmap colour = NumberedBitmap(5, 3, 24);
    // The conversions that keep the bitmaps come first, because the loop below still reads the
    // pixels and the palette that the later calls take over.
    const QImage fromGray = ToQImage(gray);
    const QImage fromColour = ToQImage(colour);
    ASSERT_EQ(fromGray.size(), QSize(5, 3));
    ASSERT_EQ(fromColour.size(), QSize(5, 3));
    for (int y = 0; y < 3; ++y) {
        for (int x = 0; x < 5; ++x) {
            // The largest index is 2 * 40 + 4 = 84, well within the 236 palette entries.
            const Rgb p = gray.palette[gray.Row(y)[x]];
            EXPECT_EQ(fromGray.pixel(x, y), qRgb(p.r, p.g, p.b));
            const uint8_t* c = colour.Row(y) + 3 * x;
            EXPECT_EQ(fromColour.pixel(x, y), qRgb(c[0], c[1], c[2]));
        }
    }
    // Handing the bitmap over gives the same picture, and it outlives the bitmap.
    QImage movedGray = ToQImage(std::move(gray));
    QImage movedColour = ToQImage(std::move(colour));
    EXPECT_EQ(movedGray, fromGray);
    EXPECT_EQ(movedColour, fromColour);
}

TEST(ToQImageTest, OtherFormatsGiveNoImage) {
    EXPECT_TRUE(ToQImage(MakeBitmap(4, 4, 16)).isNull());
    // The depth is one that converts, so here the width of zero alone must give the null image.
    EXPECT_TRUE(ToQImage(MakeBitmap(0, 4, 24)).isNull());
}

}  // namespace
}  // namespace gpscard
