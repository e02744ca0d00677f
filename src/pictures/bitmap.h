#pragma once

#include <QImage>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace gpscard {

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
    std::vector<uint8_t> pixels;
    std::vector<Rgb> palette;

    uint8_t* Row(int y) { return pixels.data() + static_cast<size_t>(y) * rowBytes; }
    const uint8_t* Row(int y) const { return pixels.data() + static_cast<size_t>(y) * rowBytes; }
};

// A bitmap of the given size and format, all bytes zero, no palette.
Bitmap MakeBitmap(int width, int height, int bitsPerPixel);

// The bytes of a row that hold pixels (without the padding).
size_t RowLength(const Bitmap& bitmap);

// Swaps the rows top to bottom in place, through one row buffer; the padding
// of every row stays where it is.
void FlipBitmapVertically(Bitmap& bitmap);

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
