/*
 * Builds pixel buffers with padded rows, mirrors them left to right and turns them into Qt images.
 * Mirroring and conversion each come in two forms: one reads the source and fills a second buffer,
 * the other reuses the storage of a source given up by the caller. The pixel depth is checked
 * before any pixels are touched: mirroring throws on one it can't handle, conversion gives a null
 * image.
 */
#include "pictures/bitmap.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>
#include <utility>

namespace gpscard {
namespace {

size_t PaddedRowBytes(int width, int bitsPerPixel) {
    const size_t bits = static_cast<size_t>(width) * static_cast<size_t>(bitsPerPixel);
    // Rounds up to whole 32-bit words: 5 pixels of 24 bits are 120 bits, (120 + 31) / 32 = 4
    // words, so 16 bytes.
    return (bits + 31) / 32 * 4;
}

template <size_t kPixelBytes>
void ReverseRow(const uint8_t* source, uint8_t* target, int width) {
    // Starts just past the last pixel, not at the end of the padded row, because the loop steps
    // back before it copies. The two rows must not overlap.
    const uint8_t* from = source + static_cast<size_t>(width) * kPixelBytes;
    for (int x = 0; x < width; ++x) {
        from -= kPixelBytes;
        std::memcpy(target, from, kPixelBytes);
        target += kPixelBytes;
    }
}

template <size_t kPixelBytes>
void ReverseRowInPlace(uint8_t* row, int width) {
    uint8_t* left = row;
    uint8_t* right = row + static_cast<size_t>(width) * kPixelBytes;
    uint8_t pixel[kPixelBytes];
    // Needs two whole pixels between the ends, so the middle one of an odd width stays where it
    // is: a row of 5 takes two swaps and leaves the third pixel.
    while (right - left >= static_cast<ptrdiff_t>(2 * kPixelBytes)) {
        right -= kPixelBytes;
        std::memcpy(pixel, left, kPixelBytes);
        std::memcpy(left, right, kPixelBytes);
        std::memcpy(right, pixel, kPixelBytes);
        left += kPixelBytes;
    }
}

// The four row functions share one pointer type, so the depth is tested once per picture instead
// of once per row.
template <typename Function>
Function ForPixelBytes(int bitsPerPixel, Function one, Function two, Function three,
                       Function four) {
    switch (bitsPerPixel) {
        case 8:
            return one;
        case 16:
            return two;
        case 24:
            return three;
        case 32:
            return four;
        default:
            throw std::invalid_argument("MirrorBitmapHorizontally: unsupported pixel format");
    }
}

QList<QRgb> ColorTable(const std::vector<Rgb>& palette) {
    QList<QRgb> table;
    table.reserve(256);
    for (const Rgb& entry : palette) table.append(qRgb(entry.r, entry.g, entry.b));
    // Indices past the palette show black rather than reading outside the table.
    while (table.size() < 256) table.append(qRgb(0, 0, 0));
    return table;
}

// 16-bit pixels can be mirrored but have no image format here, so they end up as a null image.
QImage::Format ImageFormat(int bitsPerPixel) {
    switch (bitsPerPixel) {
        case 8:
            return QImage::Format_Indexed8;
        case 24:
            return QImage::Format_RGB888;
        case 32:
            return QImage::Format_RGB32;
        default:
            return QImage::Format_Invalid;
    }
}

}  // namespace

Bitmap MakeBitmapToFill(int width, int height, int bitsPerPixel) {
    Bitmap bitmap;
    // Negative sizes become 0 before the casts to size_t, which would turn them into huge ones.
    bitmap.width = std::max(width, 0);
    bitmap.height = std::max(height, 0);
    bitmap.bitsPerPixel = bitsPerPixel;
    bitmap.rowBytes = PaddedRowBytes(bitmap.width, bitsPerPixel);
    // The allocator of PixelBytes leaves these bytes unset, so a caller must write every pixel
    // before reading any.
    bitmap.pixels.resize(bitmap.rowBytes * static_cast<size_t>(bitmap.height));
    const size_t length = RowLength(bitmap);
    // A row of 5 pixels at 24 bits holds 15 bytes of 16, so one is cleared; at 32 bits there is no
    // padding and the loop is skipped.
    if (length < bitmap.rowBytes) {
        for (int y = 0; y < bitmap.height; ++y)
            std::fill(bitmap.Row(y) + length, bitmap.Row(y) + bitmap.rowBytes, uint8_t{0});
    }
    return bitmap;
}

Bitmap MakeBitmap(int width, int height, int bitsPerPixel) {
    Bitmap bitmap = MakeBitmapToFill(width, height, bitsPerPixel);
    std::fill(bitmap.pixels.begin(), bitmap.pixels.end(), uint8_t{0});
    return bitmap;
}

size_t RowLength(const Bitmap& bitmap) {
    const size_t bits =
        static_cast<size_t>(bitmap.width) * static_cast<size_t>(bitmap.bitsPerPixel);
    // Rounds up, so that a last byte only partly used by pixels still counts.
    return (bits + 7) / 8;
}

Bitmap MirrorBitmapHorizontally(const Bitmap& source) {
    const auto reverse = ForPixelBytes(source.bitsPerPixel, ReverseRow<1>, ReverseRow<2>,
                                       ReverseRow<3>, ReverseRow<4>);
    Bitmap target = MakeBitmap(source.width, source.height, source.bitsPerPixel);
    target.palette = source.palette;
    for (int y = 0; y < source.height; ++y) reverse(source.Row(y), target.Row(y), source.width);
    return target;
}

Bitmap MirrorBitmapHorizontally(Bitmap&& source) {
    const auto reverse =
        ForPixelBytes(source.bitsPerPixel, ReverseRowInPlace<1>, ReverseRowInPlace<2>,
                      ReverseRowInPlace<3>, ReverseRowInPlace<4>);
    for (int y = 0; y < source.height; ++y) reverse(source.Row(y), source.width);
    // Hands over pixels and palette; the caller's bitmap keeps its width and height but no longer
    // has the rows to go with them.
    return std::move(source);
}

QImage ToQImage(const Bitmap& bitmap) {
    const QImage::Format format = ImageFormat(bitmap.bitsPerPixel);
    if (format == QImage::Format_Invalid || bitmap.width == 0 || bitmap.height == 0)
        return QImage();
    QImage image(bitmap.width, bitmap.height, format);
    const size_t length = RowLength(bitmap);
    // Goes row by row because the image chooses its own row length, which need not equal rowBytes.
    for (int y = 0; y < bitmap.height; ++y) std::memcpy(image.scanLine(y), bitmap.Row(y), length);
    if (format == QImage::Format_Indexed8) image.setColorTable(ColorTable(bitmap.palette));
    return image;
}

QImage ToQImage(Bitmap&& bitmap) {
    const QImage::Format format = ImageFormat(bitmap.bitsPerPixel);
    if (format == QImage::Format_Invalid || bitmap.width == 0 || bitmap.height == 0)
        return QImage();
    // The image takes the moved buffer and frees it with its last copy.
    auto* buffer = new PixelBytes(std::move(bitmap.pixels));
    // The image only points at this memory, so the vector is moved to the heap to outlive the
    // call, and the row length is passed along to match its layout.
    QImage image(
        buffer->data(), bitmap.width, bitmap.height, static_cast<qsizetype>(bitmap.rowBytes),
        format, [](void* owned) { delete static_cast<PixelBytes*>(owned); }, buffer);
    if (image.isNull()) {
        // A null image has not taken the buffer over, so it is freed here.
        delete buffer;
        return QImage();
    }
    if (format == QImage::Format_Indexed8) image.setColorTable(ColorTable(bitmap.palette));
    // Comes after the colour table, which still reads the palette, and leaves the caller an empty
    // bitmap whose sizes match its missing pixels.
    bitmap = Bitmap();
    return image;
}

}  // namespace gpscard
