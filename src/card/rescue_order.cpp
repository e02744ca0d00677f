#include "card/rescue_order.h"

#include <algorithm>

#include "card/card_reader.h"
#include "card/card_structure.h"
#include "card/rescue_loss.h"
#include "card/sector_source.h"
#include "card/toc_sector_cache.h"

namespace gpscard {
namespace {

int64_t SectorsOf(int64_t bytes) { return (bytes + kSectorSize - 1) / kSectorSize; }

}  // namespace

TableOrder::TableOrder(Rescue& rescue, const RescueMap& map,
                       std::function<std::unique_ptr<SectorSource>()> image, bool wholeDevice)
    : rescue_(rescue),
      map_(map),
      image_(std::move(image)),
      sectors_(SectorsOf(map.Size())),
      wholeDevice_(wholeDevice) {}

bool TableOrder::Copy() {
    if (!Stage({{1, kMasterTocSector}}, true)) return false;
    if (SectorFinished(map_, kMasterTocSector)) {
        const std::unique_ptr<SectorSource> head = image_();
        const MasterToc toc = head ? ReadMasterToc(*head) : MasterToc{};
        // The entries whose records lie inside the source (they follow the
        // Master-TOC, eight to a sector): a damaged count plans no more.
        const auto entries = static_cast<int32_t>(
            std::min<int64_t>(toc.EntryCount, (sectors_ - kMasterTocSector) * kEntriesPerSector));
        if (entries > 0) {
            if (!Stage({{LocateEntry(1).sector, LocateEntry(entries).sector}}, true)) return false;
            const std::unique_ptr<SectorSource> table = image_();
            // The pictures are trimmed and scraped before the rest is read:
            // what can be had of them comes before the rest of the card.
            if (!table || !Stage(PictureSpans(*table, entries), true)) return false;
            usedBytes_ = UsedBytes(*table, toc, entries);
        }
    }
    if (!usedBytes_) {
        usedBytes_ = map_.Size();
        return Stage({{1, sectors_}});
    }
    // The used part holds the files whose records were lost with a TOC
    // sector, pictures among them: they too are trimmed and scraped before
    // a sector beyond the used part is read.
    const int64_t used = SectorsOf(*usedBytes_);
    if (wholeDevice_) usedBytes_ = map_.Size();
    return Stage({{1, used}}, true) && (!wholeDevice_ || Stage({{1, sectors_}}));
}

int64_t TableOrder::ImageBytes() const {
    if (!usedBytes_) return map_.Size();
    return std::min(map_.Size(), SectorsOf(*usedBytes_) * kSectorSize);
}

bool TableOrder::Stage(const std::vector<SectorSpan>& spans, bool settle) {
    // Cut to the source, and without what the stages before hold: a stage's
    // passes don't read again what theirs did.
    const size_t before = areas_.size();
    for (SectorSpan span : spans) {
        span.first = std::max<int64_t>(span.first, 1);
        span.last = std::min(span.last, sectors_);
        if (span.first <= span.last) areas_.push_back(span);
    }
    const std::vector<SectorSpan> fresh = Disjoint(areas_, before);
    return rescue_.Copy(fresh) && (!settle || rescue_.Settle(fresh));
}

std::vector<SectorSpan> TableOrder::PictureSpans(SectorSource& table, int32_t entries) const {
    std::vector<SectorSpan> spans;
    TocSectorCache sectors(entries);
    for (int32_t n = 1; n <= entries; ++n) {
        if (!SectorFinished(map_, LocateEntry(n).sector)) continue;
        const TocEntry entry = sectors.ReadEntry(table, n);
        if (!IsPictureEntry(entry) || entry.StartSector < 0 || entry.EndSector < entry.StartSector)
            continue;
        spans.push_back({int64_t{entry.StartSector} + 1, int64_t{entry.EndSector} + 1});
    }
    std::stable_sort(spans.begin(), spans.end(),
                     [](const SectorSpan& a, const SectorSpan& b) { return a.first < b.first; });
    return spans;
}

std::optional<int64_t> TableOrder::UsedBytes(SectorSource& table, const MasterToc& toc,
                                             int32_t entries) const {
    std::optional<int64_t> used;
    if (UsedByteCount(toc) > 0) used = UsedByteCount(toc);
    // The last entry's file may end further on than UsedBytes says.
    if (SectorFinished(map_, LocateEntry(entries).sector)) {
        const TocEntry last = ReadTocEntry(table, entries);
        if (last.StartSector >= 0 && last.StartSector <= last.EndSector &&
            last.EndSegmentBytes >= 2)
            used = std::max(used.value_or(0),
                            int64_t{last.EndSector} * kSectorSize + last.EndSegmentBytes - 1);
    }
    if (used) used = std::min(*used, map_.Size());
    return used;
}

}  // namespace gpscard
