/*
 * Runs bitmaps through the encoder and decoder and compares what comes back with the source. Since
 * JPEG loses detail, pixels are compared within kCodingLoss; only the bottom-up test asks for
 * identical bytes, as it sets two encodings of the same picture side by side. Headers are read
 * through libjpeg directly, so a mistake shared by encoder and decoder can't hide there. The last
 * tests cover damaged, foreign and empty input.
 */
#include "pictures/jpeg_codec.h"

#include <gtest/gtest.h>

#include <set>

#include "pictures/jpeg_samples.h"
#include "platform/core/platform_error.h"
#include "support/bitmap_flip.h"

namespace gpscard {
namespace {

using samples::Decode;
using samples::MaxDifference;
using samples::ReadHeader;

// The mapping for MaxDifference when the picture hasn't been turned or mirrored: each pixel is
// compared with the one at the same place.
auto Same = [](int x, int y) { return std::pair{x, y}; };

// Quality 90 keeps flat quadrants with gentle ramps within a few levels.
constexpr int kCodingLoss = 12;

TEST(JpegCodecTest, ColourRoundTripBaselineAndProgressive) {
    const Bitmap source = samples::QuadrantBitmap(64, 48);
    for (bool progressive : {false, true}) {
        SCOPED_TRACE(progressive ? "progressive" : "baseline");
        const QByteArray jpeg = EncodeJpegRgb(source, progressive);
        const auto header = ReadHeader(jpeg);
        ASSERT_TRUE(header.has_value());
        EXPECT_EQ(header->components, 3);
        EXPECT_EQ(header->colorSpace, JCS_YCbCr);
        EXPECT_EQ(header->progressive, progressive);

        const DecodedJpeg decoded = Decode(jpeg);
        EXPECT_EQ(decoded.progressive, progressive);
        ASSERT_EQ(decoded.bitmap.width, 64);
        ASSERT_EQ(decoded.bitmap.height, 48);
        EXPECT_EQ(decoded.bitmap.bitsPerPixel, 24);
        EXPECT_TRUE(decoded.bitmap.palette.empty());
        EXPECT_LE(MaxDifference(decoded.bitmap, source, Same), kCodingLoss);
    }
}

TEST(JpegCodecTest, EightBitBitmapIsEncodedThroughItsPalette) {
    Bitmap source = MakeBitmap(32, 32, 8);
    source.palette = {{200, 30, 30}, {30, 30, 200}};
    // The colour edge lies in the middle, at x = 16, where MaxDifference skips columns 12 to 19,
    // so blurred colour there doesn't count. It also looks up the source's palette, which lets an
    // 8-bit source be compared with a 24-bit result.
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x) source.Row(y)[x] = x < 16 ? 0 : 1;
    const QByteArray jpeg = EncodeJpegRgb(source, false);
    ASSERT_EQ(ReadHeader(jpeg)->components, 3);
    const DecodedJpeg decoded = Decode(jpeg);
    EXPECT_EQ(decoded.bitmap.bitsPerPixel, 24);
    EXPECT_LE(MaxDifference(decoded.bitmap, source, Same), kCodingLoss);
}

TEST(JpegCodecTest, BottomUpEncodesTheFlippedBitmap) {
    // Neither 45 nor 31 is a multiple of 8, so the blocks at the right and bottom edges are
    // incomplete. Filling them from the wrong end of a bottom-up bitmap would change the encoded
    // bytes.
    Bitmap indexed = MakeBitmap(45, 31, 8);
    indexed.palette = {{200, 30, 30}, {30, 30, 200}, {10, 220, 90}};
    // The index moves on by one with each row: at x = 0, row 1 from the top holds 1 and row 1 from
    // the bottom, row 29, holds 2. Rows taken in the wrong order therefore give another picture.
    for (int y = 0; y < 31; ++y)
        for (int x = 0; x < 45; ++x) indexed.Row(y)[x] = static_cast<uint8_t>((x / 7 + y) % 3);
    for (const Bitmap& source : {samples::QuadrantBitmap(45, 31), indexed})
        for (bool progressive : {false, true}) {
            SCOPED_TRACE(::testing::Message() << source.bitsPerPixel << " bits, " << progressive);
            Bitmap flipped = source;
            FlipBitmapVertically(flipped);
            EXPECT_EQ(EncodeJpegRgb(source, progressive, RowOrder::BottomUp),
                      EncodeJpegRgb(flipped, progressive));
        }
}

TEST(JpegCodecTest, GrayscaleDecodesToEightBitsWithAGrayPalette) {
    for (bool progressive : {false, true}) {
        SCOPED_TRACE(progressive ? "progressive" : "baseline");
        const QByteArray jpeg = samples::GrayscaleJpeg(64, 48, progressive);
        ASSERT_EQ(ReadHeader(jpeg)->components, 1);
        const DecodedJpeg decoded = Decode(jpeg);
        EXPECT_EQ(decoded.progressive, progressive);
        const Bitmap& bitmap = decoded.bitmap;
        ASSERT_EQ(bitmap.bitsPerPixel, 8);
        ASSERT_GT(bitmap.palette.size(), 1u);
        EXPECT_LE(bitmap.palette.size(), 236u);
        for (const Rgb& entry : bitmap.palette) {
            EXPECT_EQ(entry.r, entry.g);
            EXPECT_EQ(entry.g, entry.b);
        }
        int worst = 0;
        std::set<uint8_t> used;
        for (int y = 0; y < 48; ++y) {
            for (int x = 0; x < 64; ++x) {
                const uint8_t index = bitmap.Row(y)[x];
                // Must stop the test before the index is used on the palette below.
                ASSERT_LT(index, bitmap.palette.size());
                used.insert(index);
                const int want = samples::GrayLevel(x, y, 64, 48);
                // Every pixel counts, even those on the quadrant edges that MaxDifference leaves
                // out: a gray JPEG has no subsampled colour to blur them.
                worst = std::max(worst, std::abs(bitmap.palette[index].r - want));
            }
        }
        EXPECT_LE(worst, kCodingLoss);
        // The source has four quadrants of 20 levels each, 80 in all. A palette too coarse to show
        // the ramps would use far fewer entries.
        EXPECT_GT(used.size(), 20u);
    }
}

TEST(JpegCodecTest, ScanDataCutShortStillDecodesAtFullSize) {
    const QByteArray whole = EncodeJpegRgb(samples::QuadrantBitmap(256, 192), false);
    // Baseline scan data runs from the top of the picture down, so three fifths of the file still
    // hold the first 16 rows compared below.
    const QByteArray cut = whole.left(whole.size() * 3 / 5);
    const DecodedJpeg decoded = Decode(cut);
    EXPECT_EQ(decoded.bitmap.width, 256);
    EXPECT_EQ(decoded.bitmap.height, 192);
    // The top of the picture, before the cut, is there.
    const Bitmap source = samples::QuadrantBitmap(256, 192);
    EXPECT_LE(MaxDifference(decoded.bitmap, source, Same, 16), kCodingLoss);
}

struct Rejected {
    const char* name;
    QByteArray bytes;
    const char* message;
};

TEST(JpegCodecTest, FatalErrorsCarryTheLibraryCode) {
    const QByteArray jpeg = EncodeJpegRgb(samples::QuadrantBitmap(32, 32), false);
    // The number in each message is libjpeg's own message code, so these texts depend on the order
    // of the library's message list.
    const Rejected cases[] = {
        {"empty", QByteArray(), "JPEG-Fehler #42"},
        {"no JPEG", QByteArray("GIF89a, not a JPEG at all"), "JPEG-Fehler #53"},
        {"start of image only", jpeg.left(2), "JPEG-Fehler #51"},
    };
    for (const Rejected& c : cases) {
        SCOPED_TRACE(c.name);
        try {
            Decode(c.bytes);
            // Records the failure and lets the remaining cases run. An exception of another type
            // isn't caught below and fails the test.
            ADD_FAILURE() << "no error";
        } catch (const PlatformError& error) {
            EXPECT_EQ(error.message(), QString::fromUtf8(c.message));
        }
    }
}

TEST(JpegCodecTest, EmptyBitmapIsRefusedByTheEncoder) {
    // The encoder has to throw; returning an empty array would not be enough.
    EXPECT_THROW(EncodeJpegRgb(MakeBitmap(0, 0, 24), false), PlatformError);
}

}  // namespace
}  // namespace gpscard
