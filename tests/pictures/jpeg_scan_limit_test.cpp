// A progressive JPEG of more than 1,000 scans is refused as a libjpeg error
// on every way a picture is decoded; up to that it decodes.

#include <gtest/gtest.h>
#include <QTemporaryDir>

#include <jerror.h>

#include "pictures/jpeg_samples.h"
#include "pictures/picture_orientation.h"
#include "pictures/scan_bomb.h"
#include "platform/core/platform_error.h"

namespace gpscard {
namespace {

using samples::QuadrantBitmap;
using samples::ScanBomb;
using samples::Scans;

struct DecodePath {
    const char* name;
    // Decodes the bytes; false when nothing came out.
    bool (*decode)(const QByteArray& jpeg, const QString& folder);
};

// The tests pick an entry by its index, and its name becomes part of the test name, so names must
// be unique and free of spaces.
const DecodePath kPaths[] = {
    {"DecodeJpeg",
     [](const QByteArray& jpeg, const QString&) {
         return DecodeJpeg(reinterpret_cast<const uint8_t*>(jpeg.constData()),
                           static_cast<size_t>(jpeg.size()))
                    .bitmap.width > 0;
     }},
    {"DecodeJpegForDisplay",
     [](const QByteArray& jpeg, const QString&) {
         return DecodeJpegForDisplay(reinterpret_cast<const uint8_t*>(jpeg.constData()),
                                     static_cast<size_t>(jpeg.size()))
                    .bitmap.width > 0;
     }},
    {"LoadJpegImage",
     [](const QByteArray& jpeg, const QString& folder) {
         // This path reads from disk, so the bytes are first written to the test's own folder; a
         // failed write counts as not decoded.
         const QString path = folder + "/Scroll.jpg";
         return samples::WriteFileBytes(path, jpeg) && !LoadJpegImage(path).isNull();
     }},
    {"OrientPictureFile",
     [](const QByteArray& jpeg, const QString& folder) {
         const QString path = folder + "/Scroll.jpg";
         if (!samples::WriteFileBytes(path, jpeg)) return false;
         OrientPictureFile(path, true);
         // The function returns no picture, so a changed file is the sign that it was decoded and
         // written anew.
         return samples::ReadFileBytes(path) != jpeg;
     }},
};

struct ScanCase {
    int scans;
    bool refused;
};

class JpegScanLimitTest : public ::testing::TestWithParam<std::tuple<int, ScanCase>> {};

// Each decoding path runs with each scan count. Either it yields a picture and no error, or it
// throws and yields nothing.
TEST_P(JpegScanLimitTest, PastTheLimitThePictureIsRefused) {
    const DecodePath& path = kPaths[std::get<0>(GetParam())];
    const ScanCase c = std::get<1>(GetParam());
    const QByteArray jpeg = ScanBomb(QuadrantBitmap(64, 48), c.scans);
    // Makes sure the sample really has the wanted number of scans; otherwise a result at the limit
    // would prove nothing.
    ASSERT_EQ(Scans(jpeg).size(), static_cast<size_t>(c.scans));
    QTemporaryDir dir;
    QString error;
    bool decoded = false;
    try {
        // If this throws, decoded keeps its false and error takes the message, so both outcomes
        // can be checked after the block.
        decoded = path.decode(jpeg, dir.path());
    } catch (const PlatformError& e) {
        error = e.message();
    }
    if (c.refused) {
        EXPECT_FALSE(decoded);
        // The expected text is built from libjpeg's own constant, so it doesn't depend on that
        // code's number in the library used.
        EXPECT_EQ(error, JpegError(JERR_BAD_PROGRESSION).message());
    } else {
        EXPECT_TRUE(decoded);
        EXPECT_EQ(error, QString());
    }
}

// Four paths times three counts make twelve tests. 1000 and 1001 sit on either side of the limit,
// and 10000 lies far beyond it.
INSTANTIATE_TEST_SUITE_P(
    Paths, JpegScanLimitTest,
    ::testing::Combine(::testing::Range(0, static_cast<int>(std::size(kPaths))),
                       ::testing::Values(ScanCase{1000, false}, ScanCase{1001, true},
                                         ScanCase{10000, true})),
    [](const auto& param) {
        // Gives names such as DecodeJpeg_1000.
        return std::string(kPaths[std::get<0>(param.param)].name) + "_" +
               std::to_string(std::get<1>(param.param).scans);
    });

}  // namespace
}  // namespace gpscard
