#pragma once

#include "card/card_layout.h"

namespace gpscard {

// True when a Master-TOC shows a logger's card: a positive size, a positive
// number of bytes in use and a positive number of entries. An unreadable
// drive reads as zeros and fails.
bool HoldsLoggerCard(const MasterToc& toc);

}  // namespace gpscard
