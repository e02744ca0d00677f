/*
 * Supplies a wrapping millisecond clock and a rate calculation that refuses a zero time span.
 */
#include "platform/core/tick_count.h"

#include <ctime>

namespace gpscard {

uint32_t SystemTickSource::GetTickCount() {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    const uint64_t ms =
        static_cast<uint64_t>(ts.tv_sec) * 1000u + static_cast<uint64_t>(ts.tv_nsec) / 1000000u;
    // The cast keeps the low 32 bits: 4294967297 ms reads as 1.
    return static_cast<uint32_t>(ms);
}

bool TransferRate(double bytes, uint32_t elapsedMs, double& rate) {
    if (elapsedMs == 0) return false;
    rate = (bytes / 1024.0) / (elapsedMs / 1000.0);
    return true;
}

}  // namespace gpscard
