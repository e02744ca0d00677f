/*
 * Works out from a card's own tables how far its data reaches, and tells from that whether a
 * source was cut short. ShortImageOf sets CardByteCount's result against the bytes the source
 * holds. Both ask the source afresh on each call and keep nothing.
 */
#include "card/card_extent.h"

#include <algorithm>

#include "card/card_reader.h"
#include "card/source_end.h"

namespace gpscard {

std::optional<int64_t> CardByteCount(SectorSource& source) {
    const std::optional<int64_t> size = source.ByteCount();
    const MasterToc toc = ReadMasterToc(source);
    if (!size || toc.EntryCount < 1) return std::nullopt;
    const std::optional<int64_t> record = EntryRecordOffset(toc.EntryCount);
    if (!record || *record + kEntryRecordSize > *size) return std::nullopt;

    std::optional<int64_t> end;
    const TocEntry last = ReadTocEntry(source, toc.EntryCount);
    if (last.StartSector >= 0 && last.StartSector <= last.EndSector && last.EndSegmentBytes >= 2 &&
        last.EndSegmentBytes <= kSectorSize + 1)
        end = int64_t{last.EndSector} * kSectorSize + last.EndSegmentBytes - 1;
    if (toc.UsedBytes > 0 && toc.UsedBytes <= toc.VolumeSize)
        end = std::max<int64_t>(end.value_or(0), toc.UsedBytes);
    return end;
}

std::optional<ShortImage> ShortImageOf(SectorSource& source) {
    const std::optional<int64_t> held = source.ByteCount();
    const std::optional<int64_t> card = CardByteCount(source);
    if (!held || !card || *held >= *card) return std::nullopt;
    return ShortImage{*held, *card};
}

}  // namespace gpscard
