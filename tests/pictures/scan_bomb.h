#pragma once

// A progressive JPEG that repeats one of its AC scans: every copy makes the
// decoder pass over the whole picture again, for a few bytes each.

#include <QByteArray>
#include <algorithm>
#include <vector>

#include "pictures/bitmap.h"
#include "pictures/jpeg_codec.h"

namespace gpscard::samples {

struct Scan {
    qsizetype start = 0, end = 0;  // from its SOS marker to the next marker
    bool firstAcPass = false;      // codes AC coefficients for the first time
};

// The scans of `jpeg`, found by walking its segments and entropy-coded data.
inline std::vector<Scan> Scans(const QByteArray& jpeg) {
    const auto byte = [&](qsizetype i) { return static_cast<uint8_t>(jpeg[i]); };
    std::vector<Scan> scans;
    qsizetype at = 2;  // past SOI
    while (at + 4 <= jpeg.size() && byte(at) == 0xFF && byte(at + 1) != 0xD9) {
        const qsizetype length = byte(at + 2) << 8 | byte(at + 3);
        qsizetype next = at + 2 + length;
        if (byte(at + 1) == 0xDA) {
            // Entropy-coded data runs to the next marker that is neither a
            // stuffed zero nor a restart.
            while (next + 1 < jpeg.size() && !(byte(next) == 0xFF && byte(next + 1) != 0 &&
                                               (byte(next + 1) < 0xD0 || byte(next + 1) > 0xD7)))
                ++next;
            const qsizetype parameters = at + 5 + 2 * qsizetype{byte(at + 4)};
            scans.push_back(Scan{at, next, byte(parameters) > 0 && byte(parameters + 2) >> 4 == 0});
        }
        at = next;
    }
    return scans;
}

// A progressive JPEG of the picture with `scans` scans in all, its first AC
// scan repeated to make up the number; empty when that can't be done.
inline QByteArray ScanBomb(const Bitmap& picture, int scans) {
    QByteArray jpeg = EncodeJpegRgb(picture, true);
    const std::vector<Scan> own = Scans(jpeg);
    const auto scan =
        std::find_if(own.begin(), own.end(), [](const Scan& s) { return s.firstAcPass; });
    const int copies = scans - static_cast<int>(own.size());
    if (scan == own.end() || copies < 0) return {};
    const QByteArray repeated = jpeg.mid(scan->start, scan->end - scan->start);
    QByteArray extra;
    extra.reserve(repeated.size() * copies);
    for (int i = 0; i < copies; ++i) extra += repeated;
    jpeg.insert(scan->end, extra);
    return jpeg;
}

}  // namespace gpscard::samples
