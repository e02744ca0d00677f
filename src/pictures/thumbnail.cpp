/*
 * Makes a small JPEG out of a large one. MakeThumbnail has the picture decoded at a reduced scale,
 * ThumbnailSizeFor works out the final size from the decoded one, and ShrinkToSize averages blocks
 * of pixels down to it before the result is encoded again. The arithmetic is in integers
 * throughout, widened to 64 bits where a product of two lengths could overflow.
 */
#include "pictures/thumbnail.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "pictures/jpeg_codec.h"
#include "platform/core/platform_error.h"

namespace gpscard {

ThumbnailSize ThumbnailSizeFor(int width, int height, int edge) {
    if (width <= 0 || height <= 0) return {};
    if (std::max(width, height) <= edge) return {width, height};
    const auto other = [edge](int shorter, int longer) {
        // Rounds to the nearest: 4000 x 2999 at edge 320 gives (2999 * 320 + 2000) / 4000 = 240. A
        // strip of 5000 x 3 would round to 0, so it is held at 1.
        return std::max(1, int((int64_t{shorter} * edge + longer / 2) / longer));
    };
    if (width >= height) return {edge, other(height, width)};
    return {other(width, height), edge};
}

namespace {

// The source pixel at x of a row as R, G, B.
Rgb PixelAt(const Bitmap& source, const uint8_t* row, int x) {
    if (source.bitsPerPixel == 8) {
        const uint8_t index = row[x];
        // An index past the palette's end gives a default Rgb instead of a read beyond the table.
        return index < source.palette.size() ? source.palette[index] : Rgb{};
    }
    uint32_t word;
    // Copied out, as the row's bytes need not be aligned for a 32-bit read. Red sits in bits 16 to
    // 23, blue in the lowest eight; the top byte is ignored.
    std::memcpy(&word, row + size_t(x) * 4, 4);
    return Rgb{uint8_t(word >> 16), uint8_t(word >> 8), uint8_t(word)};
}

}  // namespace

Bitmap ShrinkToSize(const Bitmap& source, int width, int height) {
    Bitmap out = MakeBitmap(width, height, 24);
    // Each target column's first and one-past-last source column.
    std::vector<int> columns(size_t(width) + 1);
    // 10 source columns on 4 give the bounds 0, 2, 5, 7, 10: each column ends where the next
    // begins, so a shrink neither skips nor repeats a source column.
    for (int ox = 0; ox <= width; ++ox)
        columns[size_t(ox)] = int(int64_t{ox} * source.width / width);
    std::vector<uint32_t> sums(size_t(width) * 3);
    for (int oy = 0; oy < height; ++oy) {
        const int y0 = int(int64_t{oy} * source.height / height);
        // At least one row, so that count below is never 0 even when the target is taller than the
        // source.
        const int y1 = std::max(y0 + 1, int(int64_t{oy + 1} * source.height / height));
        std::fill(sums.begin(), sums.end(), 0);
        for (int y = y0; y < y1; ++y) {
            const uint8_t* row = source.Row(y);
            for (int ox = 0; ox < width; ++ox) {
                const int x0 = columns[size_t(ox)];
                const int x1 = std::max(x0 + 1, columns[size_t(ox) + 1]);
                uint32_t* sum = &sums[size_t(ox) * 3];
                for (int x = x0; x < x1; ++x) {
                    const Rgb p = PixelAt(source, row, x);
                    sum[0] += p.r;
                    sum[1] += p.g;
                    sum[2] += p.b;
                }
            }
        }
        uint8_t* target = out.Row(oy);
        for (int ox = 0; ox < width; ++ox) {
            const int x0 = columns[size_t(ox)];
            const auto count =
                uint32_t((std::max(x0 + 1, columns[size_t(ox) + 1]) - x0) * (y1 - y0));
            // Adding half the count rounds the mean: a sum of 1000 over 6 pixels gives 1003 / 6 =
            // 167.
            for (size_t k = 0; k < 3; ++k)
                target[size_t(ox) * 3 + k] =
                    uint8_t((sums[size_t(ox) * 3 + k] + count / 2) / count);
        }
    }
    return out;
}

std::optional<QByteArray> MakeThumbnail(const QByteArray& jpeg, int edge) {
    try {
        const DecodedJpeg decoded = DecodeJpegToLongEdge(
            reinterpret_cast<const uint8_t*>(jpeg.constData()), size_t(jpeg.size()), edge);
        const Bitmap& bitmap = decoded.bitmap;
        if (bitmap.width <= 0 || bitmap.height <= 0) return std::nullopt;
        const ThumbnailSize size = ThumbnailSizeFor(bitmap.width, bitmap.height, edge);
        return EncodeJpegRgb(ShrinkToSize(bitmap, size.width, size.height), false);
    } catch (const PlatformError&) {
        // Other exceptions, such as std::bad_alloc, go on to the caller.
        return std::nullopt;
    }
}

}  // namespace gpscard
