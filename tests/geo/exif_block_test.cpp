/*
 * Checks ReadJpegLayout on JPEG skeletons put together byte by byte, so that each expected
 * insertion offset can be counted by hand and no image library takes part.
 */
#include <gtest/gtest.h>

#include "geo/exif_block.h"
#include "geo_tools.h"

namespace gpscard::testing {
namespace {

QByteArray Segment(uint8_t marker, const QByteArray& body) {
    // A JPEG segment length counts its own two bytes but not the marker: a body of 14 bytes is
    // stored as 16, big-endian.
    const int length = int(body.size()) + 2;
    return QByteArray("\xFF", 1) + char(marker) + char(length >> 8) + char(length & 0xFF) + body;
}

TEST(ExifBlockTest, FindsWhereANewBlockGoesAndWhetherOneIsThere) {
    const QByteArray soi("\xFF\xD8", 2), sos("\xFF\xDA\x00\x02", 4);
    const QByteArray jfif = Segment(0xE0, QByteArray("JFIF\0\1\1\0\0\1\0\1\0\0", 14));
    // Precision 8, then height 0x0030 = 48 before width 0x0040 = 64, then three components. The
    // size checks below rest on these bytes.
    const QByteArray frame = Segment(0xC0, QByteArray("\x08\x00\x30\x00\x40\x03", 6));
    const QByteArray exif = Segment(0xE1, QByteArray("Exif\0\0II*\0", 10));
    // A JFIF segment takes 2 + 2 + 14 = 18 bytes, so a new block goes to 2 + 18 = 20 after one and
    // to 38 after two.
    const struct {
        const char* name;
        QByteArray jpeg;
        std::optional<int> insertAt;  // empty: not parsed
        bool hasExif;
    } cases[] = {
        {"JFIF", soi + jfif + frame + sos, 20, false},
        {"no APP0", soi + frame + sos, 2, false},
        {"two APP0", soi + jfif + jfif + frame + sos, 38, false},
        {"EXIF after JFIF", soi + jfif + exif + frame + sos, 20, true},
        {"fill bytes", soi + QByteArray("\xFF", 1) + frame + sos, 2, false},
        {"no frame header", soi + jfif + sos, std::nullopt, false},
        {"cut inside a segment", (soi + jfif + frame).left(30), std::nullopt, false},
        {"junk before the scan", soi + QByteArray("\0\x3F", 2) + frame + sos, std::nullopt, false},
        {"not a JPEG", QByteArray("\x89PNG\r\n\x1a\n", 8), std::nullopt, false},
    };
    for (const auto& c : cases) {
        const std::optional<JpegLayout> layout = ReadJpegLayout(c.jpeg);
        // Stops the test on a mismatch, because the expected offset is dereferenced below whenever
        // a layout came back.
        ASSERT_EQ(layout.has_value(), c.insertAt.has_value()) << c.name;
        if (!layout) continue;
        EXPECT_EQ(layout->insertAt, *c.insertAt) << c.name;
        EXPECT_EQ(layout->hasExif, c.hasExif) << c.name;
        EXPECT_EQ(layout->width, 64) << c.name;
        EXPECT_EQ(layout->height, 48) << c.name;
    }
}

}  // namespace
}  // namespace gpscard::testing
