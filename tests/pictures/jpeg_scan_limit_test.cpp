// A progressive JPEG of more than 1,000 scans, or of more scans than 2^30
// divided by its pixels, is refused as a libjpeg error on every way a
// picture is decoded; up to that it decodes.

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

// Gives every way of decoding the same signature, so one test body can run them all. Refusals come
// out as exceptions, not through the return value.
struct DecodePath {
    const char* name;
    // Decodes the bytes; false when nothing came out.
    bool (*decode)(const QByteArray& jpeg, const QString& folder);
};

// The tests pick an entry by its index, and its name becomes part of the test name, so it may hold
// only letters, digits and underscores.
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
         const QString path = folder + "/Scroll.jpg";
         // A failed write can't pass for a refusal: it gives false, but no error text, and the
         // test checks both.
         return samples::WriteFileBytes(path, jpeg) && !LoadJpegImage(path).isNull();
     }},
    {"OrientPictureFile",
     [](const QByteArray& jpeg, const QString& folder) {
         const QString path = folder + "/Scroll.jpg";
         if (!samples::WriteFileBytes(path, jpeg)) return false;
         OrientPictureFile(path, true);
         // Nothing is returned to look at, so a changed file is the sign that the picture was
         // decoded and written again. A refusal throws before this comparison is reached.
         return samples::ReadFileBytes(path) != jpeg;
     }},
};

struct ScanCase {
    int width, height;
    int scans;
    bool refused;
};

class JpegScanLimitTest : public ::testing::TestWithParam<std::tuple<int, ScanCase>> {};

TEST_P(JpegScanLimitTest, PastTheLimitThePictureIsRefused) {
    const DecodePath& path = kPaths[std::get<0>(GetParam())];
    const ScanCase c = std::get<1>(GetParam());
    const QByteArray jpeg = ScanBomb(QuadrantBitmap(c.width, c.height), c.scans);
    // Makes sure the sample really has the number of scans asked for; otherwise a case beside the
    // limit would prove nothing.
    ASSERT_EQ(Scans(jpeg).size(), static_cast<size_t>(c.scans));
    QTemporaryDir dir;
    QString error;
    bool decoded = false;
    try {
        decoded = path.decode(jpeg, dir.path());
    } catch (const PlatformError& e) {
        // Keeps the message for the checks below; without an exception it stays empty, which is
        // what an accepted picture must show.
        error = e.message();
    }
    if (c.refused) {
        EXPECT_FALSE(decoded);
        // Comparing the message ties the refusal to the scan limit, so a failure for some other
        // reason doesn't count.
        EXPECT_EQ(error, JpegError(JERR_BAD_PROGRESSION).message());
    } else {
        EXPECT_TRUE(decoded);
        EXPECT_EQ(error, QString());
    }
}

// Each path runs with each case. 64 x 48 is 3,072 pixels, for which 2^30 allows 349,525 scans, so
// the limit of 1,000 decides: 1000 passes and 1001 doesn't. 1280 x 1024 is 1,310,720 pixels, and
// 2^30 divided by that is 819.2, so 820 is refused though it is below 1,000. The case with 10
// scans shows that the size alone is no reason to refuse.
INSTANTIATE_TEST_SUITE_P(Paths, JpegScanLimitTest,
                         ::testing::Combine(::testing::Range(0,
                                                             static_cast<int>(std::size(kPaths))),
                                            // 1280 x 1024 pixels take 819 scans at most.
                                            ::testing::Values(ScanCase{64, 48, 1000, false},
                                                              ScanCase{64, 48, 1001, true},
                                                              ScanCase{64, 48, 10000, true},
                                                              ScanCase{1280, 1024, 820, true},
                                                              ScanCase{1280, 1024, 10, false})),
                         [](const auto& param) {
                             // Size and scan count together keep the names unique, as in
                             // DecodeJpeg_64x48_1001; two cases that differ in refused alone would
                             // clash.
                             const ScanCase& c = std::get<1>(param.param);
                             return std::string(kPaths[std::get<0>(param.param)].name) + "_" +
                                    std::to_string(c.width) + "x" + std::to_string(c.height) + "_" +
                                    std::to_string(c.scans);
                         });

}  // namespace
}  // namespace gpscard
