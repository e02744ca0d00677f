// The segment walker reads the size libjpeg reads, and finds where each
// picture ends, on pictures as cameras and other programs write them.
#include <gtest/gtest.h>

#include "geo/exif_block.h"
#include "jpeg_variants.h"
#include "pictures/jpeg_samples.h"
#include "pictures/jpeg_walker.h"

namespace gpscard::testing {
namespace {

TEST(JpegFrameSizeTest, WalkerAndLibjpegReadTheSameSize) {
    const QByteArray thumbnail = MakeJpeg(8, 6);
    for (const Variant& v : kVariants) {
        const QByteArray jpeg = v.make(thumbnail);
        const std::optional<samples::HeaderInfo> header = samples::ReadHeader(jpeg);
        ASSERT_TRUE(header) << v.name;

        JpegWalker walker(
            {reinterpret_cast<const uint8_t*>(jpeg.constData()), size_t(jpeg.size())});
        std::optional<JpegFrameSize> frame;
        uint64_t end = 0;
        while (const std::optional<JpegSegment> segment = walker.Next()) {
            if (!frame) frame = FrameSize(*segment);
            end = segment->end();
        }
        ASSERT_TRUE(frame) << v.name;
        EXPECT_EQ(frame->width, header->width) << v.name;
        EXPECT_EQ(frame->height, header->height) << v.name;

        const std::optional<JpegLayout> layout = ReadJpegLayout(jpeg);
        ASSERT_TRUE(layout) << v.name;
        EXPECT_EQ(layout->width, header->width) << v.name;
        EXPECT_EQ(layout->height, header->height) << v.name;

        // Past the thumbnail's EOI, and before any bytes after the picture.
        EXPECT_EQ(walker.stop(), v.cut ? JpegWalkStop::Truncated : JpegWalkStop::End) << v.name;
        if (!v.cut) {
            EXPECT_EQ(end, uint64_t(jpeg.size() - v.trailingZeros)) << v.name;
        }
    }
}

}  // namespace
}  // namespace gpscard::testing
