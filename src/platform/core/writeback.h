#pragma once

#include <cstdint>

namespace gpscard {

// Hands the bytes written to a file to the disk's writeback every 8 MiB
// (sync_file_range, without waiting), so that a flush at the end, or at a
// save of a rescue's map, waits for little more than the last of them, and
// the page cache never holds a whole image of dirty pages that the kernel
// then writes out in one burst. Card images, plain and rescued, go by it.
class Writeback {
public:
    static constexpr int64_t kEveryBytes = int64_t{8} << 20;

    // `size` bytes were written to `fd` at `offset`. A write that does not
    // continue the run before it starts a new run, the old one handed on.
    void Wrote(int fd, int64_t offset, int64_t size);

private:
    int64_t from_ = 0;     // where the bytes not yet handed on begin
    int64_t pending_ = 0;  // how many there are
};

}  // namespace gpscard
