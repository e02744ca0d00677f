#pragma once

#include <QByteArray>
#include <QImage>

#include "samples/demo_walk.h"

namespace gpscard::demo {

// The picture taken at `entry`: a landscape seen along the walk (sky, sun,
// mountains, the lake, meadow and trees, all following the position and the
// direction of walking), labelled with the entry number, file name, time and
// position. 640 x 480, the same pixels on every run.
QImage DrawDemoScene(const WalkEntry& entry);

// JPEG bytes of `image` in the flavour `kind` asks for: baseline, progressive,
// or baseline with one grey component.
QByteArray EncodeDemoPicture(const QImage& image, PictureKind kind);

}  // namespace gpscard::demo
