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

TocEntry TocSectorCache::ReadEntry(SectorSource& source, int32_t n, bool* read) {
    const EntryLocation where = LocateEntry(n);
    if (!where.valid) return ReadTocEntry(source, n, read);
    if (source_ != &source) failed_.clear();
    // A sector the source holds whole that failed is not read again for the
    // other entries in it: on a failing card each failed read can take seconds.
    const auto unread = [&] {
        if (read) *read = false;
        const std::array<uint8_t, kSectorSize> zeros{};
        return DecodeTocEntry(zeros.data(), where.slot);
    };
    if (failed_.count(where.sector) != 0) return unread();
    if (source.IsDrive()) {
        bool came = false;
        const TocEntry entry = ReadTocEntry(source, n, &came);
        if (!came) failed_.insert(where.sector);
        source_ = &source;
        if (read) *read = came;
        return entry;
    }
    if (!Holds(source, where.sector)) Fetch(source, where.sector);
    if (failed_.count(where.sector) != 0) return unread();
    // A sector that did not come whole is read for the entry alone, which
    // tells whether the image holds the entry's own record.
    if (!Holds(source, where.sector)) return ReadTocEntry(source, n, read);
    if (read) *read = true;
    const uint8_t* sector =
        bytes_.data() + static_cast<size_t>(where.sector - first_) * kSectorSize;
    return DecodeTocEntry(sector, where.slot);
}

bool TocSectorCache::Holds(const SectorSource& source, int32_t sector) const {
    return source_ == &source && sector >= first_ && sector - first_ < count_;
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
    bytes_.resize(kSectorSize);
    if (source.ReadSector(sector, bytes_.data()))
        count_ = 1;
    else if (source.BytesHeld(sector) == kSectorSize)
        failed_.insert(sector);
}

}  // namespace gpscard
