#include "card/toc_sector_cache.h"

#include <algorithm>
#include <array>

#include "card/card_reader.h"

namespace gpscard {
namespace {

// Sectors read in one go at most: 512 entries.
constexpr int32_t kRunSectors = 64;

}  // namespace

TocSectorCache::TocSectorCache(int64_t lastEntry)
    : lastSector_(lastEntry >= 0 && lastEntry <= INT32_MAX
                      ? LocateEntry(static_cast<int32_t>(lastEntry)).sector
                      : 0) {}

TocEntry TocSectorCache::ReadEntry(SectorSource& source, int32_t n) {
    if (source.IsDrive()) return ReadTocEntry(source, n);
    const EntryLocation where = LocateEntry(n);
    if (!where.valid) {
        const std::array<uint8_t, kSectorSize> zeros{};
        return DecodeTocEntry(zeros.data(), 1);
    }
    const bool held =
        source_ == &source && where.sector >= first_ && where.sector - first_ < count_;
    if (!held) Fetch(source, where.sector);
    const uint8_t* sector =
        bytes_.data() + static_cast<size_t>(where.sector - first_) * kSectorSize;
    return DecodeTocEntry(sector, where.slot);
}

void TocSectorCache::Fetch(SectorSource& source, int32_t sector) {
    if (source_ != &source) singleUntil_ = 0;
    first_ = sector;
    count_ = 0;
    source_ = &source;
    // Sectors wholly inside the source, up to the loop's last one.
    int64_t run = std::min<int64_t>(kRunSectors, int64_t{lastSector_} - sector + 1);
    if (const std::optional<int64_t> size = source.ByteCount())
        run = std::min<int64_t>(run, *size / kSectorSize - (sector - 1));
    if (run > 1 && sector > singleUntil_) {
        bytes_.resize(static_cast<size_t>(run) * kSectorSize);
        if (source.ReadRun(sector, bytes_.size(), bytes_.data())) {
            count_ = static_cast<int32_t>(run);
            return;
        }
        singleUntil_ = static_cast<int32_t>(sector + run - 1);
    }
    bytes_.assign(kSectorSize, 0);
    if (source.ReadSector(sector, bytes_.data())) count_ = 1;
}

}  // namespace gpscard
