/*
 * Writes small JPEG files into a temporary folder, has OrientPictureFile turn them in place, and
 * compares what is then on disk with the source. Sample pictures made of quadrants make a wrong
 * turn show as a large difference, while coding loss stays small. Rejected and unreadable input is
 * checked through the message of the thrown PlatformError. The last test covers LoadJpegImage,
 * which decodes for display.
 */
#include "pictures/picture_orientation.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QTemporaryDir>
#include <string>

#include "pictures/jpeg_codec.h"
#include "pictures/jpeg_samples.h"
#include "platform/core/platform_error.h"

namespace gpscard {
namespace {

using samples::Decode;
using samples::MaxDifference;
using samples::ReadFileBytes;
using samples::ReadHeader;
using samples::WriteFileBytes;

// Two generations of quality-90 coding on block-aligned quadrants.
constexpr int kCodingLoss = 16;
// A picture turned the wrong way is off by far more than that.
constexpr int kWrongWay = 60;

// gtest builds a fresh fixture for each test, so each has its own folder, and names such as
// Scroll.jpg can be reused.
class OrientationTest : public testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(dir_.isValid()); }
    QString PathOf(const QString& name) const { return dir_.filePath(name); }

    // Uses EXPECT because the ASSERT macros need a function that returns void; after a failed
    // write the path still comes back.
    QString Write(const QString& name, const QByteArray& bytes) const {
        const QString path = PathOf(name);
        EXPECT_TRUE(WriteFileBytes(path, bytes));
        return path;
    }

    // Returns a null string on success. QString compares null and empty as equal, so an error with
    // an empty message would pass for success.
    QString OrientError(const QString& path, bool mirror) const {
        try {
            OrientPictureFile(path, mirror);
        } catch (const PlatformError& error) {
            return error.message();
        }
        return QString();
    }

    QTemporaryDir dir_;
};

struct Case {
    const char* name;
    bool grayscale;
    bool progressive;
    bool mirror;
};

std::string CaseName(const testing::TestParamInfo<Case>& param) { return param.param.name; }

class OrientCaseTest : public OrientationTest, public testing::WithParamInterface<Case> {};

TEST_P(OrientCaseTest, TurnsThePictureAndKeepsItsKind) {
    const Case c = GetParam();
    const int width = 96, height = 64;
    const QByteArray source =
        c.grayscale ? samples::GrayscaleJpeg(width, height, c.progressive)
                    : EncodeJpegRgb(samples::QuadrantBitmap(width, height), c.progressive);
    const QString path = Write("Scroll.jpg", source);

    OrientPictureFile(path, c.mirror);

    const QByteArray result = ReadFileBytes(path);
    const auto header = ReadHeader(result);
    ASSERT_TRUE(header.has_value());
    // Holds for the grayscale sources too: the turned file has three YCbCr components, while
    // baseline or progressive coding is carried over.
    EXPECT_EQ(header->components, 3);
    EXPECT_EQ(header->colorSpace, JCS_YCbCr);
    EXPECT_EQ(header->progressive, c.progressive);

    const Bitmap before = Decode(source).bitmap;
    const Bitmap after = Decode(result).bitmap;
    ASSERT_EQ(after.width, width);
    ASSERT_EQ(after.height, height);
    EXPECT_EQ(after.bitsPerPixel, 24);
    // In 96 x 64 pixels (0, 0) pairs with (0, 63), or with (95, 63) when mirrored. The mapping is
    // its own inverse, so it holds in both directions.
    auto turned = [&](int x, int y) {
        return std::pair{c.mirror ? width - 1 - x : x, height - 1 - y};
    };
    // The same vertical flip with the opposite mirror setting, to catch a flag that is swapped or
    // ignored.
    auto otherWay = [&](int x, int y) {
        return std::pair{c.mirror ? x : width - 1 - x, height - 1 - y};
    };
    auto untouched = [](int x, int y) { return std::pair{x, y}; };
    EXPECT_LE(MaxDifference(after, before, turned), kCodingLoss);
    // These lower bounds show that the sample isn't symmetric; a uniform picture would pass the
    // check above whichever way it was turned.
    EXPECT_GE(MaxDifference(after, before, untouched), kWrongWay);
    EXPECT_GE(MaxDifference(after, before, otherWay), kWrongWay);
}

INSTANTIATE_TEST_SUITE_P(Sources, OrientCaseTest,
                         testing::Values(Case{"BaselineFlip", false, false, false},
                                         Case{"BaselineFlipMirror", false, false, true},
                                         Case{"ProgressiveFlip", false, true, false},
                                         Case{"ProgressiveFlipMirror", false, true, true},
                                         Case{"GrayFlip", true, false, false},
                                         Case{"GrayProgressiveFlipMirror", true, true, true}),
                         CaseName);

TEST_F(OrientationTest, RejectedPictureLeavesTheFileAsItWas) {
    struct Rejected {
        QByteArray bytes;
        const char* message;
    };
    const Rejected cases[] = {
        {QByteArray(), "JPEG-Fehler #42"},
        {QByteArray("\x89PNG\r\n\x1a\n and then something", 26), "JPEG-Fehler #53"},
    };
    for (const Rejected& c : cases) {
        SCOPED_TRACE(c.message);
        const QString path = Write("Scroll.jpg", c.bytes);
        EXPECT_EQ(OrientError(path, true), QString::fromUtf8(c.message));
        EXPECT_TRUE(QFileInfo::exists(path));
        EXPECT_EQ(ReadFileBytes(path), c.bytes);
    }
}

TEST_F(OrientationTest, ScanDataCutShortIsTurnedAtFullSize) {
    for (bool progressive : {false, true}) {
        SCOPED_TRACE(progressive ? "progressive" : "baseline");
        const QByteArray whole = EncodeJpegRgb(samples::QuadrantBitmap(256, 192), progressive);
        const QString path = Write("Scroll.jpg", whole.left(whole.size() * 3 / 5));
        // A picture that ends early is no error. Only size and coding kind are checked afterwards,
        // not the pixels.
        EXPECT_EQ(OrientError(path, false), QString());
        const auto header = ReadHeader(ReadFileBytes(path));
        ASSERT_TRUE(header.has_value());
        EXPECT_EQ(header->width, 256);
        EXPECT_EQ(header->height, 192);
        EXPECT_EQ(header->progressive, progressive);
    }
}

TEST_F(OrientationTest, UnreadableFileGivesTheOpenError) {
    const QString missing = PathOf("nicht da.jpg");
    EXPECT_EQ(OrientError(missing, false),
              QStringLiteral("Datei %1 kann nicht geöffnet werden").arg(missing));
    // A failed open must not leave a new file behind.
    EXPECT_FALSE(QFileInfo::exists(missing));
    // A folder exists but can't be opened as a file, so it gets the same message as a missing
    // path.
    const QString folder = PathOf("Ordner");
    ASSERT_TRUE(QDir().mkdir(folder));
    EXPECT_EQ(OrientError(folder, false),
              QStringLiteral("Datei %1 kann nicht geöffnet werden").arg(folder));
}

TEST_F(OrientationTest, LoadJpegImageDecodesForDisplay) {
    const Bitmap source = samples::QuadrantBitmap(64, 48);
    const QString colourPath = Write("colour.jpg", EncodeJpegRgb(source, false));
    const QImage colour = LoadJpegImage(colourPath);
    ASSERT_EQ(colour.size(), QSize(64, 48));
    // The quadrants of a 64 x 48 picture meet at (32, 24), so (40, 4) lies in the upper right one,
    // away from the edges.
    const Rgb topRight = samples::QuadrantColour(40, 4, 64, 48);
    const QColor shown = colour.pixelColor(40, 4);
    EXPECT_NEAR(shown.red(), topRight.r, kCodingLoss);
    EXPECT_NEAR(shown.green(), topRight.g, kCodingLoss);
    EXPECT_NEAR(shown.blue(), topRight.b, kCodingLoss);

    const QString grayPath = Write("gray.jpg", samples::GrayscaleJpeg(64, 48, false));
    const QImage gray = LoadJpegImage(grayPath);
    EXPECT_EQ(gray.format(), QImage::Format_Indexed8);
    // pixel() looks the index up in the colour table, so this compares the gray shown, not the raw
    // index.
    EXPECT_NEAR(qGray(gray.pixel(5, 40)), samples::GrayLevel(5, 40, 64, 48), kCodingLoss);

    const QString textPath = Write("text.jpg", QByteArray("kein Bild"));
    try {
        LoadJpegImage(textPath);
        ADD_FAILURE() << "no error";
    } catch (const PlatformError& error) {
        EXPECT_EQ(error.message(), QStringLiteral("JPEG-Fehler #53"));
    }
    EXPECT_THROW(LoadJpegImage(PathOf("fehlt.jpg")), PlatformError);
}

}  // namespace
}  // namespace gpscard
