#pragma once

#include <QByteArray>
#include <cstdint>

namespace gpscard {

// Sector n (from 1) of a loaded card image: copies the bytes of the sector
// that the image holds, fewer than 512 at a short end, leaving the rest of
// the buffer as it was. False when the sector lies wholly past the image's
// end, when n is below 1, or when the image ends inside it.
bool ReadImageSector(const QByteArray& image, int32_t n, uint8_t* buffer);

}  // namespace gpscard
