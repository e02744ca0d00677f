// A picture's header may claim a size its few bytes can't hold; the decoder
// then fills gray rows. Up to 2^24 pixels that is done; past it the picture
// is refused before any bitmap is claimed.

#include <gtest/gtest.h>
#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>

#include "pictures/jpeg_codec.h"
#include "pictures/picture_orientation.h"
#include "platform/core/platform_error.h"

namespace gpscard {
namespace {

QByteArray SmallJpeg(QImage::Format format) {
    QImage image(8, 8, format);
    image.fill(Qt::gray);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    EXPECT_TRUE(image.save(&buffer, "JPG", 80));
    return bytes;
}

// The same bytes with the frame header claiming width x height.
QByteArray ClaimingSize(QByteArray jpeg, int width, int height) {
    const qsizetype frame = jpeg.indexOf(QByteArray("\xFF\xC0", 2));
    EXPECT_GT(frame, 0);
    jpeg[frame + 5] = static_cast<char>(height >> 8);
    jpeg[frame + 6] = static_cast<char>(height & 0xFF);
    jpeg[frame + 7] = static_cast<char>(width >> 8);
    jpeg[frame + 8] = static_cast<char>(width & 0xFF);
    return jpeg;
}

QString DecodeError(const QByteArray& jpeg) {
    try {
        DecodeJpeg(reinterpret_cast<const uint8_t*>(jpeg.constData()),
                   static_cast<size_t>(jpeg.size()));
    } catch (const PlatformError& error) {
        return error.message();
    }
    return QString();
}

struct SizeCase {
    QImage::Format format;
    int width, height;
    bool refused;
};

class JpegSizeLimitTest : public ::testing::TestWithParam<SizeCase> {};

TEST_P(JpegSizeLimitTest, ClaimedSizeDecodesOrIsRefused) {
    const SizeCase c = GetParam();
    const QByteArray jpeg = ClaimingSize(SmallJpeg(c.format), c.width, c.height);
    if (c.refused) {
        EXPECT_EQ(DecodeError(jpeg), "JPEG-Fehler #41");
        return;
    }
    // Cut short in its scans: a warning only, the rest of the rows gray.
    const DecodedJpeg decoded = DecodeJpeg(reinterpret_cast<const uint8_t*>(jpeg.constData()),
                                           static_cast<size_t>(jpeg.size()));
    EXPECT_EQ(decoded.bitmap.width, c.width);
    EXPECT_EQ(decoded.bitmap.height, c.height);
}

INSTANTIATE_TEST_SUITE_P(Claims, JpegSizeLimitTest,
                         ::testing::Values(SizeCase{QImage::Format_RGB32, 4096, 4096, false},
                                           SizeCase{QImage::Format_Grayscale8, 16384, 1024, false},
                                           SizeCase{QImage::Format_RGB32, 4097, 4096, true},
                                           SizeCase{QImage::Format_Grayscale8, 16384, 1025, true},
                                           SizeCase{QImage::Format_RGB32, 65500, 65500, true}));

TEST(JpegSizeLimit, RefusedPictureStaysUnturned) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath("Scroll.jpg");
    const QByteArray jpeg = ClaimingSize(SmallJpeg(QImage::Format_RGB32), 16392, 16136);
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(jpeg);
    }
    try {
        OrientPictureFile(path, true);
        ADD_FAILURE() << "a picture of 264 million pixels was turned";
    } catch (const PlatformError& error) {
        EXPECT_EQ(error.message(), "JPEG-Fehler #41");
    }
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), jpeg);
}

}  // namespace
}  // namespace gpscard
