#include "pictures/display_scale.h"

#include <QtGlobal>
#include <algorithm>
#include <array>
#include <bit>
#include <cstring>
#include <vector>

namespace gpscard {
namespace {

int ScaledLength(int length, int eighths) { return (length * eighths + 7) / 8; }

// Where R, G and B lie among a pixel's bytes.
struct ChannelLayout {
    int bytes;
    int r, g, b;
};

ChannelLayout LayoutOf(int bitsPerPixel) {
    if (bitsPerPixel != 32) return {3, 0, 1, 2};
    // 0xffRRGGBB words in memory order.
    return Q_BYTE_ORDER == Q_LITTLE_ENDIAN ? ChannelLayout{4, 2, 1, 0} : ChannelLayout{4, 1, 2, 3};
}

// Adds a row's bytes to the column sums: a plain loop the compiler turns
// into vector additions.
void AddBytes(const uint8_t* __restrict row, size_t count, uint16_t* __restrict sums) {
    for (size_t i = 0; i < count; ++i) sums[i] = static_cast<uint16_t>(sums[i] + row[i]);
}

uint32_t DisplayWord(uint32_t r, uint32_t g, uint32_t b) {
    return 0xff000000u | (r << 16) | (g << 8) | b;
}

}  // namespace

int FillScaleEighths(int width, int height, int boxWidth, int boxHeight) {
    if (boxWidth <= 0 || boxHeight <= 0) return 8;
    for (int eighths : {1, 2, 4}) {
        if (ScaledLength(width, eighths) >= boxWidth && ScaledLength(height, eighths) >= boxHeight)
            return eighths;
    }
    return 8;
}

Bitmap ShrinkForDisplay(const Bitmap& bitmap, int eighths, RowOrder order) {
    const int factor = eighths <= 1 ? 8 : eighths <= 2 ? 4 : eighths <= 4 ? 2 : 1;
    const int width = ScaledLength(bitmap.width, 8 / factor);
    const int height = ScaledLength(bitmap.height, 8 / factor);
    Bitmap shrunk = MakeBitmapToFill(width, height, 32);
    const auto blockPixels = static_cast<uint32_t>(factor * factor);
    const int blockShift = std::countr_zero(blockPixels);
    const ChannelLayout layout = LayoutOf(bitmap.bitsPerPixel);
    const size_t rowBytes = static_cast<size_t>(bitmap.width) * static_cast<size_t>(layout.bytes);
    // An 8-bit row goes to R, G, B through its palette first.
    std::array<Rgb, 256> lookup{};
    std::copy_n(bitmap.palette.begin(), std::min<size_t>(bitmap.palette.size(), 256),
                lookup.begin());
    std::vector<uint8_t> expanded(bitmap.bitsPerPixel == 8 ? rowBytes : 0);
    // Up to 8 rows of 255 add up within 16 bits.
    std::vector<uint16_t> sums(rowBytes);
    for (int y = 0; y < height; ++y) {
        std::fill(sums.begin(), sums.end(), uint16_t{0});
        const int top = y * factor;
        const int bottom = std::min(top + factor, bitmap.height);
        for (int sy = top; sy < bottom; ++sy) {
            const uint8_t* row =
                bitmap.Row(order == RowOrder::TopDown ? sy : bitmap.height - 1 - sy);
            if (bitmap.bitsPerPixel == 8) {
                for (int x = 0; x < bitmap.width; ++x) {
                    const Rgb& colour = lookup[row[x]];
                    expanded[3 * static_cast<size_t>(x)] = colour.r;
                    expanded[3 * static_cast<size_t>(x) + 1] = colour.g;
                    expanded[3 * static_cast<size_t>(x) + 2] = colour.b;
                }
                row = expanded.data();
            }
            AddBytes(row, rowBytes, sums.data());
        }
        auto* out = reinterpret_cast<uint32_t*>(shrunk.Row(y));
        for (int x = 0; x < width; ++x) {
            const int left = x * factor;
            const int right = std::min(left + factor, bitmap.width);
            uint32_t r = 0, g = 0, b = 0;
            for (int sx = left; sx < right; ++sx) {
                const uint16_t* pixel = &sums[static_cast<size_t>(sx) * layout.bytes];
                r += pixel[layout.r];
                g += pixel[layout.g];
                b += pixel[layout.b];
            }
            const auto count = static_cast<uint32_t>((right - left) * (bottom - top));
            const uint32_t half = count / 2;
            // A whole block divides by a power of two: a shift, where a
            // division per channel would cost as much as all the adding.
            if (count == blockPixels)
                out[x] = DisplayWord((r + half) >> blockShift, (g + half) >> blockShift,
                                     (b + half) >> blockShift);
            else
                out[x] = DisplayWord((r + half) / count, (g + half) / count, (b + half) / count);
        }
    }
    return shrunk;
}

}  // namespace gpscard
