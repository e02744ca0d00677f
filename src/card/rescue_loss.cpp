/*
 * Works out from the map which entries of a rescued card are incomplete. LostEntries walks the
 * table in the image, reading a record only after SectorFinished has passed its sector; FileLossOf
 * turns that record into a byte range and asks the map how much of it is missing.
 */
#include "card/rescue_loss.h"

#include <algorithm>

#include "card/card_reader.h"
#include "card/sector_source.h"
#include "card/toc_sector_cache.h"
#include "platform/core/platform_error.h"

namespace gpscard {

bool SectorFinished(const RescueMap& map, int64_t n) {
    const int64_t from = (n - 1) * kSectorSize;
    // The last sector may be short: in a map of 1300 bytes, sector 3 starts at 1024 and only its
    // 276 bytes must be finished.
    if (n < 1 || from >= map.Size()) return false;
    return map.Missing(from, std::min<int64_t>(kSectorSize, map.Size() - from)) == 0;
}

std::optional<FileLoss> FileLossOf(const RescueMap& map, const TocEntry& entry) {
    PictureExtent extent;
    try {
        extent = PictureExtentOf(entry);
    } catch (const PlatformError&) {
        return std::nullopt;
    }
    if (extent.firstSector < 1 || extent.firstSector > extent.lastSector) return std::nullopt;
    const int64_t from = (int64_t{extent.firstSector} - 1) * kSectorSize;
    // Sectors 10 to 12 with 100 bytes in the last give from = 4608, to = 5732 and so 1124 bytes.
    const int64_t to = (int64_t{extent.lastSector} - 1) * kSectorSize +
                       static_cast<int64_t>(LastSectorBytes(extent.lastByteIndex));
    return FileLoss{to - from, map.Missing(from, to - from)};
}

std::optional<std::vector<LostEntry>> LostEntries(SectorSource& image, const RescueMap& map) {
    if (!SectorFinished(map, kMasterTocSector)) return std::nullopt;
    const MasterToc toc = ReadMasterToc(image);
    std::vector<LostEntry> lost;
    TocSectorCache sectors(toc.EntryCount);
    for (int32_t n = 1; n <= toc.EntryCount; ++n) {
        const EntryLocation where = LocateEntry(n);
        // Entries that lie past the map were never on the source.
        if (!where.valid || (int64_t{where.sector} - 1) * kSectorSize >= map.Size()) break;
        LostEntry found;
        found.n = n;
        if (!SectorFinished(map, where.sector)) {
            found.recordLost = true;
            lost.push_back(found);
            continue;
        }
        found.entry = sectors.ReadEntry(image, n);
        const std::optional<FileLoss> loss = FileLossOf(map, found.entry);
        // An entry whose sector numbers can't be used is left out of the list, just like one whose
        // file is whole.
        if (!loss || loss->missing == 0) continue;
        found.loss = *loss;
        lost.push_back(found);
    }
    return lost;
}

}  // namespace gpscard
