#pragma once

#include <QByteArray>
#include <optional>

#include "pictures/bitmap.h"

namespace gpscard {

// The long edge of the page's thumbnails.
inline constexpr int kThumbnailEdge = 320;

// The size a picture of width x height is brought down to: its longer edge
// `edge`, the other in proportion (at least 1); a picture no larger keeps
// its size, as none is enlarged.
struct ThumbnailSize {
    int width = 0;
    int height = 0;
};
ThumbnailSize ThumbnailSizeFor(int width, int height, int edge);

// A bitmap of 8 (through its palette) or 32 bits per pixel brought down to
// width x height, 24 bits per pixel, each pixel the mean of the source
// pixels whose centres fall in it.
Bitmap ShrinkToSize(const Bitmap& source, int width, int height);

// A JPEG thumbnail of a JPEG picture, decoded at libjpeg's smallest scale
// that still gives the long edge, then brought down to it. Nothing when the
// picture can't be decoded.
std::optional<QByteArray> MakeThumbnail(const QByteArray& jpeg, int edge = kThumbnailEdge);

}  // namespace gpscard
