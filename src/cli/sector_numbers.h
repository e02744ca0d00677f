#pragma once

#include <cstdint>

namespace gpscard::cli {

// The card is read by sector numbers from 1 (sector n is bytes (n - 1) * 512
// on); what the command line tells counts from 0, as the card's own records
// do and as `ddrescuelog -b512` lists a map: the sector at byte offset
// s * 512 is sector s.
constexpr int64_t DeviceSector(int64_t readNumber) { return readNumber - 1; }

// Where the Master-TOC lies, so named.
constexpr int64_t kMasterTocDeviceSector = DeviceSector(2);

}  // namespace gpscard::cli
