#pragma once

#include <QByteArray>
#include <cstddef>
#include <cstdint>

#include "pictures/bitmap.h"

namespace gpscard {

struct DecodedJpeg {
    Bitmap bitmap;
    bool progressive = false;
};

// Decodes a whole JPEG at full size with libjpeg's default settings: a
// grayscale picture becomes 8 bits per pixel with a palette of at most 236
// colours, any other 24-bit RGB. A fatal libjpeg error raises
// "JPEG-Fehler #<message code>"; warnings (such as data cut short inside the
// scans) are ignored and the picture decodes as far as it goes. A picture of
// more than 2^24 pixels, or of more than 1,000 scans, is refused before it is
// decoded.
DecodedJpeg DecodeJpeg(const uint8_t* data, size_t size);

// As DecodeJpeg, but a colour picture comes as 32 bits per pixel, 0xffRRGGBB
// words: the layout a window paints from without converting it first. The
// colours are those DecodeJpeg gives.
DecodedJpeg DecodeJpegForDisplay(const uint8_t* data, size_t size);

// As DecodeJpegForDisplay, at the smallest of libjpeg's scales at which the
// picture still covers a box of boxWidth x boxHeight (FillScaleEighths); a
// box of no size decodes at full size.
DecodedJpeg DecodeJpegToFill(const uint8_t* data, size_t size, int boxWidth, int boxHeight);

// As DecodeJpegToFill, at the smallest scale at which the picture's longer
// edge is still at least `longEdge` pixels.
DecodedJpeg DecodeJpegToLongEdge(const uint8_t* data, size_t size, int longEdge);

// Whether libjpeg decodes the picture to its last line with neither a
// fatal error nor a warning: a warning is how it tells corrupt data (a bad
// Huffman code, data cut short, a marker where data should be, a restart
// out of order). `scaleEighths` (1 to 8) is the size it decodes at; the
// entropy-coded data is read whole at every size. Pictures DecodeJpeg
// refuses (too many pixels or scans) don't pass.
bool DecodesClean(const uint8_t* data, size_t size, int scaleEighths = 1);

// Encodes an 8-bit (through its palette) or 24-bit bitmap as a colour JPEG
// from RGB, three components, quality 90 with baseline-compatible tables;
// progressive when asked. Raises "JPEG-Fehler #<message code>" on a fatal
// libjpeg error. With RowOrder::BottomUp the picture is encoded flipped top
// to bottom, the bytes those of the flipped bitmap.
QByteArray EncodeJpegRgb(const Bitmap& bitmap, bool progressive,
                         RowOrder order = RowOrder::TopDown);

}  // namespace gpscard
