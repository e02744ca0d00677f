#pragma once

#include "pictures/bitmap.h"

namespace gpscard {

// Pictures are shown stretched to fill their box. A picture far larger than
// the box is brought down first to the smallest of libjpeg's scales 1/8,
// 1/4, 1/2 and 1 at which it still covers the box, which looks the same once
// stretched and costs a fraction to decode and paint.

// That scale in eighths (1, 2, 4 or 8) for a picture of width x height and a
// box of boxWidth x boxHeight: the smallest at which ceil(width * s / 8) is
// at least boxWidth and ceil(height * s / 8) at least boxHeight; 8 when even
// full size falls short, or when the box has no size.
int FillScaleEighths(int width, int height, int boxWidth, int boxHeight);

// A bitmap of 8 (through its palette), 24 or 32 bits per pixel brought down
// to `eighths` / 8 of its size, each pixel the mean of the pixels it covers
// (fewer at a short right or bottom edge), as 32-bit display pixels.
// Eighths of 8 keep the size; eighths between the four scales take the
// next larger one. With RowOrder::BottomUp it is the bitmap flipped top to
// bottom that is shrunk.
Bitmap ShrinkForDisplay(const Bitmap& bitmap, int eighths, RowOrder order = RowOrder::TopDown);

}  // namespace gpscard
