// Pictures whose structure other programs refuse (reserved markers, a
// second frame header): they are never tagged into something the metadata
// library can't read again; either it reads the tagged picture, or the
// picture stays as it came.
#include <gtest/gtest.h>

#include <string>

#include "geo/exif_block.h"
#include "geo/geotag.h"
#include "geo_tools.h"

namespace gpscard::testing {
namespace {

// The segment starting at `at`: marker and big-endian length.
int SegmentEnd(const QByteArray& jpeg, int at) {
    return at + 2 + ((uint8_t(jpeg[at + 2]) << 8) | uint8_t(jpeg[at + 3]));
}

QByteArray WithSegmentAfterApp0(const QByteArray& jpeg, const QByteArray& segment) {
    const int app0 = SegmentEnd(jpeg, 2);
    return jpeg.left(app0) + segment + jpeg.mid(app0);
}

// The frame header (SOF0) once more, right after the first.
QByteArray WithSecondFrame(const QByteArray& jpeg) {
    const int sof = int(jpeg.indexOf("\xff\xc0"));
    const int end = SegmentEnd(jpeg, sof);
    return jpeg.left(end) + jpeg.mid(sof, end - sof) + jpeg.mid(end);
}

TEST(GeotagRefusedTest, WhatTheLibraryCantReadIsNeverTagged) {
    const QByteArray plain = MakeJpeg(16, 16);
    const struct {
        const char* name;
        QByteArray picture;
    } cases[] = {
        {"plain", plain},
        {"reserved 0x2d", WithSegmentAfterApp0(plain, QByteArray("\xff\x2d\x00\x04zz", 6))},
        {"reserved 0x2e", WithSegmentAfterApp0(plain, QByteArray("\xff\x2e\x00\x04zz", 6))},
        {"reserved 0x60", WithSegmentAfterApp0(plain, QByteArray("\xff\x60\x00\x04zz", 6))},
        {"reserved 0x77", WithSegmentAfterApp0(plain, QByteArray("\xff\x77\x00\x02", 4))},
        {"reserved 0x02", WithSegmentAfterApp0(plain, QByteArray("\xff\x02\x00\x02", 4))},
        {"DNL", WithSegmentAfterApp0(plain, QByteArray("\xff\xdc\x00\x04\x00\x10", 6))},
        {"JPG0", WithSegmentAfterApp0(plain, QByteArray("\xff\xf0\x00\x02", 4))},
        {"second frame header", WithSecondFrame(plain)},
        {"reserved first", plain.left(2) + QByteArray("\xff\x2d\x00\x04zz", 6) + plain.mid(2)},
        {"reserved bare", WithSegmentAfterApp0(plain, QByteArray("\xff\x2d", 2))},
        {"reserved bare first", plain.left(2) + QByteArray("\xff\x60", 2) + plain.mid(2)},
        {"reserved before scan", plain.left(plain.indexOf("\xff\xda")) +
                                     QByteArray("\xff\x77\x00\x04zz", 6) +
                                     plain.mid(plain.indexOf("\xff\xda"))},
        {"second frame first",
         plain.left(2) + plain.mid(plain.indexOf("\xff\xc0"), 19) + plain.mid(2)},
    };
    const TocEntry entry = Entry(48.1f, 11.6f, 520.0f, {21, 6, 26}, 9, 30, 0);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const GeotagResult result = GeotagJpeg(c.picture, entry, QTimeZone::utc());
        if (result.tagged) {
            EXPECT_TRUE(ReadsGpsPosition(result.bytes));
            EXPECT_TRUE(GeotagJpeg(result.bytes, entry, QTimeZone::utc()).tagged);
        } else {
            EXPECT_EQ(result.bytes, c.picture);
            ASSERT_FALSE(result.problems.empty());
            EXPECT_EQ(result.problems[0].code, QStringLiteral("metadata_refused"));
        }
        // Only a plain picture gets the block made here; the others go
        // through the library, which reads them as it writes them.
        EXPECT_EQ(ReadJpegLayout(c.picture).has_value(), std::string(c.name) == "plain");
    }
    EXPECT_TRUE(GeotagJpeg(plain, entry, QTimeZone::utc()).tagged);
}

}  // namespace
}  // namespace gpscard::testing
