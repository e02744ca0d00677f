#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace gpscard {

// A set of 64-bit hashes in one open table, 16 bytes a hash with the room
// the table keeps: for telling a great many names apart by their hashes
// alone. The hashes are mixed first, so any hash function will do.
class HashSet64 {
public:
    // Adds the hash; false when it was there already.
    bool Insert(uint64_t hash) {
        if (2 * (used_ + 1) > slots_.size()) Grow();
        return Place(Mixed(hash));
    }

private:
    static uint64_t Mixed(uint64_t h) {
        h ^= h >> 33;
        h *= 0xff51afd7ed558ccdu;
        h ^= h >> 33;
        h *= 0xc4ceb9fe1a85ec53u;
        h ^= h >> 33;
        return h == 0 ? 1 : h;  // 0 marks a free slot
    }
    void Grow() {
        std::vector<uint64_t> old(slots_.size() * 2);
        old.swap(slots_);
        used_ = 0;
        for (const uint64_t h : old)
            if (h != 0) Place(h);
    }
    bool Place(uint64_t h) {
        const size_t mask = slots_.size() - 1;
        for (size_t i = h & mask;; i = (i + 1) & mask) {
            if (slots_[i] == h) return false;
            if (slots_[i] == 0) {
                slots_[i] = h;
                ++used_;
                return true;
            }
        }
    }

    std::vector<uint64_t> slots_ = std::vector<uint64_t>(64);
    size_t used_ = 0;
};

}  // namespace gpscard
