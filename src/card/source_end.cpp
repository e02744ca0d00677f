#include "card/source_end.h"

#include <algorithm>

#include "card/card_layout.h"
#include "card/sector_source.h"
#include "platform/core/ansi.h"
#include "platform/core/number_text.h"
#include "platform/core/raw_device.h"

namespace gpscard {

std::optional<int64_t> EntryRecordOffset(int64_t n) {
    if (n < 0 || n > INT32_MAX) return std::nullopt;
    const EntryLocation where = LocateEntry(static_cast<int32_t>(n));
    if (!where.valid) return std::nullopt;
    // Sectors count from 1, hence the - 1; widening first keeps the product from overflowing 32
    // bits.
    return (int64_t{where.sector} - 1) * kSectorSize + SlotOffset(where.slot);
}

bool EntryPastEnd(int64_t n, int64_t sourceBytes) {
    const std::optional<int64_t> offset = EntryRecordOffset(n);
    // A record that starts before the end but is cut by it is not past the end.
    return offset && *offset >= sourceBytes;
}

bool SectorOutside(int64_t n, std::optional<int64_t> sourceBytes) {
    return n < 1 || (sourceBytes && (n - 1) * kSectorSize >= *sourceBytes);
}

std::optional<int64_t> SkippedSectors(int64_t k, int64_t first, int64_t last,
                                      std::optional<int64_t> sourceBytes) {
    if (k <= first || k > last) return std::nullopt;
    if (k < 1) return std::min<int64_t>(last, 0);  // k - 1 lies before the start too
    // Sector k - 1 has had its try, so only its followers are skipped. With 1024 bytes and sectors
    // 1..9, k = 3 gives nothing and k = 4 gives 9.
    if (k - 1 >= 1 && SectorOutside(k - 1, sourceBytes)) return last;
    return std::nullopt;
}

EntryLoopEnd::EntryLoopEnd(SectorSource& source) {
    const std::optional<int64_t> sourceBytes = source.ByteCount();
    if (!sourceBytes || !EntryPastEnd(INT32_MAX, *sourceBytes)) return;
    // Records lie in the order of their numbers from 0 on: the first past
    // the end is found once, by halving, instead of located for each entry.
    int64_t low = 0, high = INT32_MAX;
    // Entry high is past the end throughout, and entries below low are not.
    while (low < high) {
        const int64_t mid = low + (high - low) / 2;
        if (EntryPastEnd(mid, *sourceBytes))
            high = mid;
        else
            low = mid + 1;
    }
    firstEntryPastEnd_ = low;
}

bool EntryLoopEnd::Reaches(int64_t n) {
    if (firstPastEnd_) {
        stopped_ = true;
        return false;
    }
    // This entry still passes; only the next call stops. If the loop ends here, StoppedAt stays
    // empty because nothing was left out.
    if (firstEntryPastEnd_ && n >= *firstEntryPastEnd_ && n <= INT32_MAX) firstPastEnd_ = n;
    return true;
}

std::optional<int64_t> EntryLoopEnd::StoppedAt() const {
    if (stopped_) return firstPastEnd_;
    return std::nullopt;
}

}  // namespace gpscard
