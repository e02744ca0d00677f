// Counting a JPEG's scans in its bytes, as the decoder's marker reader would
// find them.

#include <gtest/gtest.h>

#include "pictures/jpeg_samples.h"
#include "pictures/jpeg_scans.h"
#include "pictures/scan_bomb.h"

namespace gpscard {
namespace {

int Count(const QByteArray& jpeg, int limit = 1000) {
    return CountJpegScans(reinterpret_cast<const uint8_t*>(jpeg.constData()),
                          static_cast<size_t>(jpeg.size()), limit);
}

TEST(JpegScans, CountsEveryScanOfTheFile) {
    const Bitmap picture = samples::QuadrantBitmap(48, 32);
    const QByteArray baseline = EncodeJpegRgb(picture, false);
    const QByteArray progressive = EncodeJpegRgb(picture, true);
    const QByteArray gray = samples::GrayscaleJpeg(40, 24, true);
    const QByteArray bomb = samples::ScanBomb(picture, 1200);
    const struct {
        const char* name;
        QByteArray jpeg;
        int limit;
        int expected;
    } cases[] = {
        {"baseline", baseline, 1000, 1},
        {"progressive", progressive, 1000, static_cast<int>(samples::Scans(progressive).size())},
        {"grayscale progressive", gray, 1000, static_cast<int>(samples::Scans(gray).size())},
        {"repeated scan", bomb, 5000, 1200},
        // Counting stops one past the limit.
        {"past the limit", bomb, 1000, 1001},
        // Data cut short inside the last scan still counts that scan.
        {"cut short", progressive.left(samples::Scans(progressive).back().end - 1), 1000,
         static_cast<int>(samples::Scans(progressive).size())},
        {"not a JPEG", QByteArray("no markers here"), 1000, 0},
        {"empty", QByteArray(), 1000, 0},
    };
    ASSERT_GT(samples::Scans(progressive).size(), 2u);
    for (const auto& c : cases) EXPECT_EQ(Count(c.jpeg, c.limit), c.expected) << c.name;
}

}  // namespace
}  // namespace gpscard
