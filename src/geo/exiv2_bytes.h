#pragma once

#include <QByteArray>
#include <exiv2/exiv2.hpp>

namespace gpscard {

// The whole of what the metadata library holds (or wrote) in `io`: a
// picture in memory.
QByteArray ReadBack(Exiv2::BasicIo& io);

}  // namespace gpscard
