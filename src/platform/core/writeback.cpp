/*
 * Gathers adjoining or overlapping writes into one run and starts its writeback once it reaches
 * kEveryBytes or a write lands elsewhere.
 */
#include "platform/core/writeback.h"

#include <fcntl.h>
#include <algorithm>

namespace gpscard {

void Writeback::Wrote(int fd, int64_t offset, int64_t size) {
    if (pending_ == 0 || offset < from_ || offset > from_ + pending_) {
        if (pending_ > 0) ::sync_file_range(fd, from_, pending_, SYNC_FILE_RANGE_WRITE);
        from_ = offset;
        pending_ = 0;
    }
    // Rewriting bytes inside the run adds nothing: with from_ 0 and 100 pending, 50 bytes at 20
    // leave 100, at 100 make 150.
    pending_ = std::max(pending_, offset + size - from_);
    if (pending_ >= kEveryBytes) {
        ::sync_file_range(fd, from_, pending_, SYNC_FILE_RANGE_WRITE);
        from_ += pending_;
        pending_ = 0;
    }
}

}  // namespace gpscard
