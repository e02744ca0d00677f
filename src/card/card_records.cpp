/*
 * Recovers the directory records a card still holds and works out where its used part ends. The
 * Master-TOC is judged first, and its verdict picks the route. With a usable one, the slots within
 * its count are walked and then the slots after them, up to where the first plausible picture
 * begins; otherwise the TOC sectors are searched from entry 1. Both walks ask RecordCame whether a
 * record arrived and PlausibleRecord whether its fields make sense, and both fill one CardRecords.
 */
#include "card/card_records.h"

#include <algorithm>
#include <array>
#include <limits>

#include "card/card_reader.h"
#include "card/card_structure.h"
#include "card/rescue_loss.h"

namespace gpscard {
namespace {

// CP1252 bytes that stand for a character one can see or a blank.
bool PrintableAnsi(uint8_t c) {
    if (c < 0x20 || c == 0x7F) return false;
    // These five codes have no character assigned in CP1252.
    return c != 0x81 && c != 0x8D && c != 0x8F && c != 0x90 && c != 0x9D;
}

bool PrintableName(const QByteArray& name) {
    if (name.isEmpty()) return false;
    return std::all_of(name.begin(), name.end(),
                       [](char c) { return PrintableAnsi(static_cast<uint8_t>(c)); });
}

bool DateAndTimeInRange(const TocEntry& e) {
    const int day = e.DateBytes[0], month = e.DateBytes[1], year = e.DateBytes[2];
    return day >= 1 && day <= 31 && month >= 1 && month <= 12 && year <= 99 && e.Hour < 24 &&
           e.Minute < 60 && e.Second < 60;
}

bool IsJpegStart(const uint8_t* sector) {
    return sector[0] == 0xFF && sector[1] == 0xD8 && sector[2] == 0xFF;
}

// One TOC sector as read: its bytes, and whether each of its records came.
struct TocSector {
    std::array<uint8_t, kSectorSize> bytes{};
    bool read = false;
};

TocSector ReadToc(SectorSource& source, int64_t sector) {
    TocSector toc;
    toc.read = source.ReadSector(sector, toc.bytes.data());
    return toc;
}

// The first entry number of TOC sector s.
int32_t FirstEntryOf(int64_t sector) {
    return static_cast<int32_t>((sector - kFirstTocSector) * kEntriesPerSector + 1);
}

// StartSector counts one below the read numbering, so it times the sector size is already the
// file's byte offset. With StartSector 10, EndSector 12 and EndSegmentBytes 101 the file takes 2 *
// 512 + 100 = 1124 bytes and ends at 5120 + 1124 = 6244.
int64_t RecordEnd(const TocEntry& entry) {
    return int64_t{entry.StartSector} * kSectorSize + RecordFileBytes(entry);
}

// Entries within the count: the lost ones in `out`, the others too when
// `keep`; gives where the first plausible picture among them begins (read
// numbering).
int64_t ReadCounted(SectorSource& source, const RescueMap* map, int64_t bytes, bool keep,
                    CardRecords& out) {
    int64_t firstPicture = std::numeric_limits<int64_t>::max();
    const int32_t count = out.toc.EntryCount;
    for (int64_t sector = kFirstTocSector; FirstEntryOf(sector) <= count; ++sector) {
        // A sector that starts inside the source is still visited, even if the source ends within
        // it; RecordCame then decides record by record.
        if ((sector - 1) * kSectorSize >= bytes) break;
        const TocSector toc = ReadToc(source, sector);
        for (int slot = 1; slot <= kEntriesPerSector; ++slot) {
            const int32_t n = FirstEntryOf(sector) + slot - 1;
            if (n > count) break;
            // A record of zeros is one the card lost as well: the logger
            // writes none.
            const uint8_t* record = toc.bytes.data() + SlotOffset(slot);
            const bool zeros =
                std::all_of(record, record + kEntryRecordSize, [](uint8_t b) { return b == 0; });
            if (!RecordCame(source, map, n, toc.read) || zeros) {
                out.lost.push_back(n);
                continue;
            }
            TocEntry entry = DecodeTocEntry(toc.bytes.data(), slot);
            // The + 1 turns the stored sector into read numbering, which the caller compares with
            // TOC sector numbers. With no plausible picture the result stays at the int64 maximum
            // and so sets no bound. This has to come before the entry is moved from below.
            if (IsPictureEntry(entry) && PlausibleRecord(entry, bytes))
                firstPicture = std::min<int64_t>(firstPicture, int64_t{entry.StartSector} + 1);
            if (keep) out.counted.push_back({n, std::move(entry)});
        }
    }
    return firstPicture;
}

// Plausible records from entry `from` on, in TOC sectors before `limit`
// (read numbering); a sector that came without one ends the search.
void ReadUncounted(SectorSource& source, const RescueMap* map, int64_t bytes, int32_t from,
                   int64_t limit, CardRecords& out) {
    for (int64_t sector = LocateEntry(from).sector; sector < limit; ++sector) {
        // Stricter than the walk within the count: the sector must end inside the source. With
        // 5200 bytes, sector 10 (ending at 5120) is searched and sector 11 (ending at 5632) is
        // not.
        if (sector * kSectorSize > bytes) break;
        const TocSector toc = ReadToc(source, sector);
        if (!toc.read) {
            // An unreadable sector says nothing about whether the TOC goes on, so it is noted and
            // the search continues behind it.
            out.unreadableTocSectors.push_back(sector);
            continue;
        }
        // Picture data has begun, so no TOC sector is expected from here on. This matters most
        // without a Master-TOC, when no picture bounds the search yet.
        if (IsJpegStart(toc.bytes.data())) break;
        bool any = false;
        for (int slot = 1; slot <= kEntriesPerSector; ++slot) {
            const int32_t n = FirstEntryOf(sector) + slot - 1;
            // The first sector may also hold slots before `from`; those belong to the counted
            // entries and must not be told twice.
            if (n < from || !RecordCame(source, map, n, toc.read)) continue;
            const TocEntry entry = DecodeTocEntry(toc.bytes.data(), slot);
            if (!PlausibleRecord(entry, bytes)) continue;
            any = true;
            out.uncounted.push_back({n, entry});
            // The TOC can't reach into a picture's sectors, so each picture found may pull the end
            // of the loop closer. StartSector 40 makes 41 the limit, and sector 40 the last one
            // searched.
            if (IsPictureEntry(entry)) limit = std::min<int64_t>(limit, entry.StartSector + 1);
        }
        if (!any) break;
    }
}

}  // namespace

int64_t RecordFileBytes(const TocEntry& entry) {
    // Widened before the subtraction so that the smallest 32-bit value can't overflow. 0 gives 0
    // bytes and 600 gives 512. Sector order is not checked here: an EndSector before StartSector
    // can give a negative size, which is why PlausibleRecord tests the order first.
    const int64_t last = std::clamp<int64_t>(int64_t{entry.EndSegmentBytes} - 1, 0, kSectorSize);
    return (int64_t{entry.EndSector} - entry.StartSector) * kSectorSize + last;
}

bool PlausibleRecord(const TocEntry& entry, int64_t sourceBytes) {
    if (!PrintableName(entry.FolderName) || !PrintableName(entry.FileName)) return false;
    if (!DateAndTimeInRange(entry)) return false;
    // StartSector 1 would be sector 2 in read numbering, the Master-TOC itself, so a file has to
    // start behind it.
    if (entry.StartSector < kMasterTocSector || entry.EndSector < entry.StartSector) return false;
    // 2 to 513 stands for 1 to 512 bytes in the last sector, the range RecordFileBytes leaves
    // unclamped.
    if (entry.EndSegmentBytes < 2 || entry.EndSegmentBytes > kSectorSize + 1) return false;
    return RecordEnd(entry) <= sourceBytes;
}

bool RecordCame(SectorSource& source, const RescueMap* map, int32_t n, bool read) {
    const EntryLocation where = LocateEntry(n);
    if (!where.valid) return false;
    const size_t recordEnd = size_t(SlotOffset(where.slot)) + kEntryRecordSize;
    if (!SectorPartRead(source, where.sector, recordEnd, read)) return false;
    if (!map) return true;
    // Sector numbers start at 1, so the sector's first byte lies at (sector - 1) * 512. A record
    // reaching past the map's end counts as not come.
    const int64_t from = (int64_t{where.sector} - 1) * kSectorSize + SlotOffset(where.slot);
    return from + kEntryRecordSize <= map->Size() && map->Missing(from, kEntryRecordSize) == 0;
}

CardRecords FindCardRecords(SectorSource& source, const RescueMap* map, Counted counted) {
    CardRecords out;
    const int64_t bytes = source.ByteCount().value_or(0);
    out.usedBytes = bytes;
    std::array<uint8_t, kSectorSize> master{};
    const bool read = source.ReadSector(kMasterTocSector, master.data()) &&
                      (!map || SectorFinished(*map, kMasterTocSector));
    out.toc = DecodeMasterToc(master.data());
    // The structure is judged only when the sector came; a map that doesn't call it finished rules
    // it out even if the image can be read there.
    out.masterToc = read && JudgeCardStructure(out.toc, source).fault == CardFault::None;
    if (!out.masterToc) {
        ReadUncounted(source, map, bytes, 1, std::numeric_limits<int64_t>::max(), out);
        return out;
    }
    // Has to run before the search after the count, which needs the first picture's sector as its
    // limit.
    const int64_t firstPicture = ReadCounted(source, map, bytes, counted == Counted::Kept, out);
    ReadUncounted(source, map, bytes, out.toc.EntryCount + 1, firstPicture, out);
    int64_t used = CardBytesByStructure(out.toc, source);
    // Records beyond the count are unknown to the card's tables, so their files may push the used
    // end further out, though never past the source.
    for (const FoundRecord& r : out.uncounted) used = std::max(used, RecordEnd(r.entry));
    out.usedBytes = std::min(used, bytes);
    return out;
}

}  // namespace gpscard
