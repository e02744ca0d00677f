#pragma once

#include <QByteArray>
#include <algorithm>
#include <cstring>
#include <map>

#include "card/sector_source.h"

namespace gpscard::testing {

// A drive in memory with sectors that fail as a dying card's do: some on
// every read, some on the first few reads and then no more. A read of a
// run fails when any of its sectors fails, and counts as a read of each.
class FaultySectorSource : public SectorSource {
public:
    // A drive, or with `drive` false an image file.
    explicit FaultySectorSource(QByteArray bytes, bool drive = true)
        : bytes_(std::move(bytes)), drive_(drive) {}

    // Sector n fails the next `times` reads that touch it (-1: always).
    void Fail(int64_t n, int times = -1) { failures_[n] = times; }

    std::map<int64_t, int> readsOf;  // reads that touched each sector
    int reads = 0;                   // reads of any kind
    int failedReads = 0;

    bool ReadSector(int64_t n, uint8_t* buffer) override { return ReadRun(n, kSectorSize, buffer); }
    bool ReadRun(int64_t first, size_t bytes, uint8_t* out) override {
        ++reads;
        const int64_t last =
            first + static_cast<int64_t>((bytes + kSectorSize - 1) / kSectorSize) - 1;
        bool failed = first < 1 || (first - 1) * kSectorSize + static_cast<int64_t>(bytes) >
                                       static_cast<int64_t>(bytes_.size());
        for (int64_t k = first; k <= last; ++k) {
            ++readsOf[k];
            const auto it = failures_.find(k);
            if (it == failures_.end() || it->second == 0) continue;
            failed = true;
            if (it->second > 0) --it->second;
        }
        if (failed) {
            ++failedReads;
            return false;
        }
        std::memcpy(out, bytes_.constData() + (first - 1) * kSectorSize, bytes);
        return true;
    }
    std::optional<int64_t> ByteCount() override { return bytes_.size(); }
    bool IsDrive() const override { return drive_; }

    // Sector n as the medium holds it.
    QByteArray Sector(int64_t n) const { return bytes_.mid((n - 1) * kSectorSize, kSectorSize); }

private:
    QByteArray bytes_;
    bool drive_;
    std::map<int64_t, int> failures_;
};

}  // namespace gpscard::testing
