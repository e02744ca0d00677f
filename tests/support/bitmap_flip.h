#pragma once

// The flip top to bottom that the program never makes: it reads a
// bitmap's rows from the bottom up instead (RowOrder::BottomUp). The tests
// compare that order with this.

#include <cstring>
#include <vector>

#include "pictures/bitmap.h"

namespace gpscard {

// Swaps the rows top to bottom in place, through one row buffer; the padding
// of every row stays where it is.
inline void FlipBitmapVertically(Bitmap& bitmap) {
    const size_t length = RowLength(bitmap);
    std::vector<uint8_t> buffer(length);
    // The middle row of an odd height stays where it is.
    for (int top = 0, bottom = bitmap.height - 1; top < bottom; ++top, --bottom) {
        std::memcpy(buffer.data(), bitmap.Row(bottom), length);
        std::memcpy(bitmap.Row(bottom), bitmap.Row(top), length);
        std::memcpy(bitmap.Row(top), buffer.data(), length);
    }
}

}  // namespace gpscard
