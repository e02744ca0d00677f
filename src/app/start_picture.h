#pragma once

#include <QImage>

namespace gpscard {

// The picture Image1 shows before the first picture is read.
QImage MakeStartPicture(int width, int height);

}  // namespace gpscard
