#pragma once

#include <QImage>
#include <QRgb>
#include <algorithm>
#include <cstdint>
#include <cstdlib>

namespace gpscard::testing {

// Mean and largest difference of two pictures of one size, over R, G, B.
struct ImageDifference {
    double mean = 0;
    int largest = 0;
};

inline ImageDifference CompareImages(const QImage& a, const QImage& b) {
    ImageDifference d;
    int64_t sum = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
            for (int delta : {qRed(p) - qRed(q), qGreen(p) - qGreen(q), qBlue(p) - qBlue(q)}) {
                sum += std::abs(delta);
                d.largest = std::max(d.largest, std::abs(delta));
            }
        }
    d.mean = static_cast<double>(sum) / (3.0 * a.width() * a.height());
    return d;
}

}  // namespace gpscard::testing
