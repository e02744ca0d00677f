/*
 * Judges whether a Master-TOC fits the source it came from, and measures how many bytes its card
 * takes. The judgement runs from cheap tests of single fields to reading the first records, and
 * stops at the first fault. The measure takes the furthest of several ends the tables give, and
 * comparing it with the source's length shows whether the source is cut short. Both rest on
 * FileEnd for where an entry's file stops.
 */
#include "card/card_structure.h"

#include <algorithm>

#include "card/card_reader.h"
#include "card/source_end.h"
#include "card/toc_sector_cache.h"

namespace gpscard {
namespace {

// Byte just past the last byte of the file an entry names, by its stored
// sectors; nothing when the sectors are out of order.
std::optional<int64_t> FileEnd(const TocEntry& entry) {
    // Sector 0 passes here, so an entry of all zeros is in order and ends at byte 0.
    if (entry.StartSector < 0 || entry.EndSector < entry.StartSector) return std::nullopt;
    const int64_t lastBytes =
        std::clamp<int64_t>(int64_t{entry.EndSegmentBytes} - 1, 0, kSectorSize);
    // The file's last sector is EndSector + 1 in read numbering and so begins at EndSector * 512.
    // EndSector 99 with EndSegmentBytes 201 ends at 50688 + 200 = 50888.
    return int64_t{entry.EndSector} * kSectorSize + lastBytes;
}

bool RecordPlausible(const TocEntry& entry, int64_t limit) {
    const std::optional<int64_t> end = FileEnd(entry);
    return end && *end <= limit;
}

void JudgeRecords(const MasterToc& toc, SectorSource& source, std::optional<int64_t> bytes,
                  CardStructure& result) {
    // The larger of the two sizes is the bound, so that an image cut short doesn't make good
    // records look bad: their files may lie past its end yet inside the card's volume.
    const int64_t limit = std::max(bytes.value_or(0), VolumeBytes(toc));
    const int32_t last = std::min<int32_t>(toc.EntryCount, kJudgedRecords);
    // A TOC sector that fails is read once, not once for each of its records.
    TocSectorCache sectors(last);
    for (int32_t n = 1; n <= last; ++n) {
        // Records the source doesn't hold are left out of the tally instead of counting as bad.
        if (bytes && EntryPastEnd(n, *bytes)) break;
        const TocEntry entry = sectors.ReadEntry(source, n);
        ++result.judged;
        if (RecordPlausible(entry, limit)) {
            ++result.plausible;
        } else if (result.firstBad == 0) {
            result.firstBad = n;
            result.firstBadEntry = entry;
        }
    }
    // Half is not enough: of 4 judged, 2 plausible ones give BadRecords and 3 pass. With none
    // judged the fault stays None.
    if (result.plausible * 2 <= result.judged && result.judged > 0)
        result.fault = CardFault::BadRecords;
}

}  // namespace

// A stored -2147483648 reads as 2147483648, exactly 2 GiB.
int64_t VolumeBytes(const MasterToc& toc) { return static_cast<uint32_t>(toc.VolumeSize); }
int64_t UsedByteCount(const MasterToc& toc) { return static_cast<uint32_t>(toc.UsedBytes); }

CardStructure JudgeCardStructure(const MasterToc& toc, SectorSource& source) {
    CardStructure result;
    const std::optional<int64_t> bytes = source.ByteCount();
    auto fails = [&result](CardFault fault) {
        result.fault = fault;
        return result;
    };
    if (toc.VolumeSize == 0) return fails(CardFault::NoSize);
    if (toc.UsedBytes == 0) return fails(CardFault::NoUsedBytes);
    if (toc.EntryCount < 1) return fails(CardFault::NoEntries);
    if (toc.TocBegin < 1 || toc.TocEnd < toc.TocBegin) return fails(CardFault::TocOutOfOrder);
    // Follows the order test, so the number is at least 1; it is widened first so that the sum
    // can't overflow.
    result.tocSectors = int64_t{toc.TocEnd} - toc.TocBegin + 1;
    // TocEnd may count from 0 or from 1; either way its sector starts no
    // later than this.
    if (bytes && (int64_t{toc.TocEnd} - 1) * kSectorSize >= *bytes)
        return fails(CardFault::TocOutside);
    if (toc.EntryCount > result.tocSectors * kEntriesPerSector)
        return fails(CardFault::TooManyEntries);
    JudgeRecords(toc, source, bytes, result);
    return result;
}

int64_t CardBytesByStructure(const MasterToc& toc, SectorSource& source) {
    int64_t end = 0;
    if (const std::optional<int64_t> record = EntryRecordOffset(toc.EntryCount))
        end = *record + kEntryRecordSize;
    const int64_t volume = VolumeBytes(toc);
    // A UsedBytes above the volume contradicts the card's own size and is ignored, not cut down to
    // it.
    if (UsedByteCount(toc) <= volume) end = std::max(end, UsedByteCount(toc));
    const std::optional<int64_t> bytes = source.ByteCount();
    // Reads the last entry only where the source reaches its record. One that can't be read
    // decodes as zeros, ends at byte 0 and leaves the result as it was.
    if (toc.EntryCount >= 1 && !(bytes && EntryPastEnd(toc.EntryCount, *bytes))) {
        const std::optional<int64_t> fileEnd = FileEnd(ReadTocEntry(source, toc.EntryCount));
        if (fileEnd && *fileEnd <= volume) end = std::max(end, *fileEnd);
    }
    return end;
}

std::optional<ShortSource> ShortSourceOf(const MasterToc& toc, SectorSource& source) {
    const std::optional<int64_t> held = source.ByteCount();
    // Without a known length there is nothing to compare, so no shortage is reported.
    if (!held) return std::nullopt;
    const int64_t card = CardBytesByStructure(toc, source);
    if (*held >= card) return std::nullopt;
    return ShortSource{*held, card};
}

}  // namespace gpscard
