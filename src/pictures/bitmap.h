#pragma once

#include <QImage>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <new>
#include <utility>
#include <vector>

namespace gpscard {

// Leaves the bytes a vector grows by as they are, so that a buffer the
// decoder writes whole is not cleared first (a 640 x 480 picture in 32-bit
// pixels is 1.2 MB of needless memset per picture shown).
template <class T>
struct UninitializedAllocator : std::allocator<T> {
    template <class U>
    struct rebind {
        using other = UninitializedAllocator<U>;
    };
    UninitializedAllocator() = default;
    template <class U>
    UninitializedAllocator(const UninitializedAllocator<U>&) noexcept {}
    template <class U>
    void construct(U* p) noexcept {
        ::new (static_cast<void*>(p)) U;
    }
    template <class U, class... Args>
    void construct(U* p, Args&&... args) {
        ::new (static_cast<void*>(p)) U(std::forward<Args>(args)...);
    }
};

using PixelBytes = std::vector<uint8_t, UninitializedAllocator<uint8_t>>;

struct Rgb {
    uint8_t r = 0;
    uint8_t g = 0;
    uint8_t b = 0;
    friend bool operator==(const Rgb&, const Rgb&) = default;
};

// A picture in memory as the decoder hands it over: rows from the top, each
// rowBytes long and padded to a multiple of 4 bytes. 24-bit pixels are R, G, B;
// 32-bit pixels are 0xffRRGGBB words; 8-bit pixels index the palette.
struct Bitmap {
    int width = 0;
    int height = 0;
    int bitsPerPixel = 24;
    size_t rowBytes = 0;
    PixelBytes pixels;
    std::vector<Rgb> palette;

    uint8_t* Row(int y) { return pixels.data() + static_cast<size_t>(y) * rowBytes; }
    const uint8_t* Row(int y) const { return pixels.data() + static_cast<size_t>(y) * rowBytes; }
};

// The order in which a bitmap's rows are taken. Taken from the bottom up
// they give the picture flipped top to bottom without moving a byte.
enum class RowOrder { TopDown, BottomUp };

// A bitmap of the given size and format, all bytes zero, no palette.
Bitmap MakeBitmap(int width, int height, int bitsPerPixel);
// The same for a writer that fills every row's pixels (the decoder): only
// the padding at the rows' ends is cleared.
Bitmap MakeBitmapToFill(int width, int height, int bitsPerPixel);

// The bytes of a row that hold pixels (without the padding).
size_t RowLength(const Bitmap& bitmap);

// A bitmap of the same size, format and palette with the columns reversed.
// Formats of whole bytes per pixel only. The rvalue form reverses the rows in
// place and hands back the source's storage, saving a second buffer.
Bitmap MirrorBitmapHorizontally(const Bitmap& source);
Bitmap MirrorBitmapHorizontally(Bitmap&& source);

// The bitmap as an image for display (8, 24 and 32 bits per pixel; a null
// image for any other format). The rvalue form hands the pixel buffer over without
// copying it.
QImage ToQImage(const Bitmap& bitmap);
QImage ToQImage(Bitmap&& bitmap);

}  // namespace gpscard
