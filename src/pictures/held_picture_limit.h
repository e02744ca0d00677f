#pragma once

#include <cstdint>

namespace gpscard {

// A picture is held whole (to be tagged, or for its thumbnail) up to this
// size; a larger one (none of the logger's is) goes to its file as it
// comes, untagged and without a thumbnail, so that a damaged entry claiming
// gigabytes costs no more memory than a picture.
inline constexpr int64_t kMaxHeldPicture = 64 * 1024 * 1024;

}  // namespace gpscard
