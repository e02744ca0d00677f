#include "pictures/display_scale.h"

#include <algorithm>
#include <array>
#include <cstring>

namespace gpscard {
namespace {

int ScaledLength(int length, int eighths) { return (length * eighths + 7) / 8; }

// Adds the colours of each run of `factor` pixels of a row to the sums of
// its column, as R, G, B.
template <int kBits>
void AddRow(const uint8_t* row, int width, int factor, const std::array<Rgb, 256>& lookup,
            uint32_t* sums) {
    for (int left = 0; left < width; left += factor, sums += 3) {
        const int right = std::min(left + factor, width);
        uint32_t r = 0, g = 0, b = 0;
        for (int x = left; x < right; ++x) {
            if constexpr (kBits == 8) {
                const Rgb& colour = lookup[row[x]];
                r += colour.r;
                g += colour.g;
                b += colour.b;
            } else if constexpr (kBits == 24) {
                r += row[3 * x];
                g += row[3 * x + 1];
                b += row[3 * x + 2];
            } else {
                uint32_t word;
                std::memcpy(&word, row + 4 * x, 4);
                r += (word >> 16) & 0xff;
                g += (word >> 8) & 0xff;
                b += word & 0xff;
            }
        }
        sums[0] += r;
        sums[1] += g;
        sums[2] += b;
    }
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

Bitmap ShrinkForDisplay(const Bitmap& bitmap, int eighths) {
    const int factor = 8 / std::clamp(eighths, 1, 8);
    const int width = ScaledLength(bitmap.width, 8 / factor);
    const int height = ScaledLength(bitmap.height, 8 / factor);
    Bitmap shrunk = MakeBitmapToFill(width, height, 32);
    std::array<Rgb, 256> lookup{};
    std::copy_n(bitmap.palette.begin(), std::min<size_t>(bitmap.palette.size(), 256),
                lookup.begin());
    const auto addRow = bitmap.bitsPerPixel == 8    ? AddRow<8>
                        : bitmap.bitsPerPixel == 24 ? AddRow<24>
                                                    : AddRow<32>;
    std::vector<uint32_t> sums(static_cast<size_t>(width) * 3);
    for (int y = 0; y < height; ++y) {
        std::fill(sums.begin(), sums.end(), 0u);
        const int top = y * factor;
        const int bottom = std::min(top + factor, bitmap.height);
        for (int sy = top; sy < bottom; ++sy)
            addRow(bitmap.Row(sy), bitmap.width, factor, lookup, sums.data());
        auto* out = reinterpret_cast<uint32_t*>(shrunk.Row(y));
        for (int x = 0; x < width; ++x) {
            const int left = x * factor;
            const auto count = static_cast<uint32_t>(
                (std::min(left + factor, bitmap.width) - left) * (bottom - top));
            const uint32_t* sum = &sums[3 * static_cast<size_t>(x)];
            const uint32_t half = count / 2;
            out[x] = DisplayWord((sum[0] + half) / count, (sum[1] + half) / count,
                                 (sum[2] + half) / count);
        }
    }
    return shrunk;
}

}  // namespace gpscard
