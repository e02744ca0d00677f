#pragma once

#include <cstdint>

namespace gpscard {

// A millisecond counter that counts up and wraps at 2^32.
class TickSource {
public:
    virtual ~TickSource() = default;
    virtual uint32_t GetTickCount() = 0;
};

// Milliseconds since the system started (CLOCK_MONOTONIC), cut to 32 bits.
class SystemTickSource : public TickSource {
public:
    uint32_t GetTickCount() override;
};

// Elapsed milliseconds between two readings, across a wrap as well.
inline uint32_t ElapsedTicks(uint32_t earlier, uint32_t later) { return later - earlier; }

// Kilobytes per second for `bytes` moved in `elapsedMs`; false (and `rate`
// untouched) when no time was measured.
bool TransferRate(double bytes, uint32_t elapsedMs, double& rate);

}  // namespace gpscard
