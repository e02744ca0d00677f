/*
 * Checks the thumbnail path from the inside out: first the size arithmetic alone, then the pixel
 * averaging on a hand-made bitmap, then the whole way from JPEG bytes to a smaller JPEG. The last
 * test feeds encoded gradients to MakeThumbnail and decodes what comes back, so it depends on the
 * codec in both directions.
 */
#include <gtest/gtest.h>

#include "pictures/jpeg_codec.h"
#include "pictures/thumbnail.h"

namespace gpscard::testing {
namespace {

// The short edge is rounded and kept at 1 or more: 321x100 gives 100 * 320 / 321 = 99.7, so 100,
// and 5000x3 gives 0.19, so 1. A zero edge makes both edges zero.
TEST(ThumbnailTest, LongEdgeComesDownToTheEdgeAndNothingIsEnlarged) {
    const struct {
        int width, height;
        ThumbnailSize size;
    } cases[] = {
        {640, 480, {320, 240}}, {480, 640, {240, 320}}, {2048, 1536, {320, 240}},
        {321, 100, {320, 100}}, {200, 100, {200, 100}}, {320, 320, {320, 320}},
        {5000, 3, {320, 1}},    {0, 10, {0, 0}},
    };
    for (const auto& c : cases) {
        const ThumbnailSize size = ThumbnailSizeFor(c.width, c.height, 320);
        EXPECT_EQ(size.width, c.size.width) << c.width << "x" << c.height;
        EXPECT_EQ(size.height, c.size.height) << c.width << "x" << c.height;
    }
}

TEST(ThumbnailTest, ShrinkAveragesTheCoveredPixels) {
    Bitmap source = MakeBitmap(4, 2, 32);
    const uint32_t words[] = {0xff000000, 0xff0000ff, 0xffffffff, 0xffffffff,
                              0xff00ff00, 0xffff0000, 0xffffffff, 0xff000000};
    for (int y = 0; y < 2; ++y) std::memcpy(source.Row(y), words + y * 4, 16);
    const Bitmap shrunk = ShrinkToSize(source, 2, 1);
    ASSERT_EQ(shrunk.bitsPerPixel, 24);
    const uint8_t* row = shrunk.Row(0);
    // Left: black, blue, green, red; right: three white, one black.
    const int expected[] = {64, 64, 64, 191, 191, 191};
    for (int i = 0; i < 6; ++i) EXPECT_EQ(row[i], expected[i]) << i;
}

Bitmap Gradient(int width, int height) {
    Bitmap bitmap = MakeBitmap(width, height, 24);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            uint8_t* p = bitmap.Row(y) + x * 3;
            p[0] = uint8_t(x * 255 / width);
            p[1] = uint8_t(y * 255 / height);
            p[2] = 128;
        }
    return bitmap;
}

TEST(ThumbnailTest, ThumbnailOfAPicture) {
    const struct {
        int width, height, thumbWidth, thumbHeight;
    } cases[] = {
        {640, 480, 320, 240}, {480, 640, 240, 320}, {1300, 700, 320, 172}, {100, 80, 100, 80}};
    for (const auto& c : cases) {
        const std::optional<QByteArray> thumb =
            MakeThumbnail(EncodeJpegRgb(Gradient(c.width, c.height), false));
        ASSERT_TRUE(thumb) << c.width;
        const DecodedJpeg decoded =
            DecodeJpeg(reinterpret_cast<const uint8_t*>(thumb->constData()), size_t(thumb->size()));
        EXPECT_EQ(decoded.bitmap.width, c.thumbWidth);
        EXPECT_EQ(decoded.bitmap.height, c.thumbHeight);
        // The gradient survives: red grows from left to right.
        const uint8_t* mid = decoded.bitmap.Row(decoded.bitmap.height / 2);
        // JPEG is lossy, so two pixels near the edges are compared instead of exact values.
        EXPECT_LT(mid[3], mid[(decoded.bitmap.width - 2) * 3]) << c.width;
    }
    EXPECT_FALSE(MakeThumbnail(QByteArray("not a picture")));
    EXPECT_FALSE(MakeThumbnail(QByteArray()));
}

}  // namespace
}  // namespace gpscard::testing
