#pragma once

#include "card/sector_copy.h"

namespace gpscard {

// How a card is copied into an image: runs aligned to the device's
// read-ahead blocks (a run is then one read of the device, and its card rate
// the block's), a run that can't be read whole again sector by sector, a
// sector that can't be read as zeros, and the copy ending where the source
// does.
CopyPolicy ImageCopyPolicy();

}  // namespace gpscard
