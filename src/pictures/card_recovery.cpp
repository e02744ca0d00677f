/*
 * Carves the sectors that no counted picture covers and pairs each picture found with an uncounted
 * record starting at the same sector. Run makes two passes that share byStart_ and used_: Take
 * handles each carved picture as it comes, trying TakeForRecord first, then the records still
 * unused go to GoneRecord. Both passes end in Emit, which hands one result to the visitor. Table
 * entries number sectors from 0 while runs, carved pictures and results number them from 1, hence
 * the + 1 at each crossing.
 */
#include "pictures/card_recovery.h"

#include <QHash>
#include <algorithm>
#include <map>
#include <set>
#include <string_view>
#include <utility>

#include "card/card_reader.h"
#include "card/source_bytes.h"
#include "pictures/picture_carver.h"

namespace gpscard {
namespace {

int64_t SectorsOf(int64_t bytes) { return (bytes + kSectorSize - 1) / kSectorSize; }

// The sectors the counted pictures take, inside the source, merged.
std::vector<SectorRun> CountedPictures(const CardRecords& records, int64_t sourceSectors) {
    std::vector<SectorRun> runs;
    for (const FoundRecord& r : records.counted) {
        const TocEntry& e = r.entry;
        if (!IsPictureEntry(e) || e.StartSector < 0 || e.EndSector < e.StartSector) continue;
        if (e.StartSector >= sourceSectors) continue;
        // In a source of 100 sectors an entry of 90 to 120 becomes the run 91 to 100.
        runs.push_back({int64_t{e.StartSector} + 1,
                        std::min<int64_t>(int64_t{e.EndSector} + 1, sourceSectors)});
    }
    std::sort(runs.begin(), runs.end(),
              [](const SectorRun& a, const SectorRun& b) { return a.first < b.first; });
    std::vector<SectorRun> merged;
    for (const SectorRun& run : runs) {
        // Runs that only touch are joined too: 5-9 and 10-12 give 5-12. The max matters when a run
        // lies inside the one before, as 7-9 does in 5-20. Both rely on the sort above.
        if (!merged.empty() && run.first <= merged.back().last + 1)
            merged.back().last = std::max(merged.back().last, run.last);
        else
            merged.push_back(run);
    }
    return merged;
}

bool Covered(const std::vector<SectorRun>& runs, int64_t sector) {
    return std::any_of(runs.begin(), runs.end(), [sector](const SectorRun& run) {
        return run.first <= sector && sector <= run.last;
    });
}

class Recovery {
public:
    Recovery(SectorSource& source, const CardRecords& records, const RecoveryScope& scope,
             const std::function<void(RecoveredPicture&)>& visit)
        : source_(source), records_(records), scope_(scope), visit_(visit) {
        // A multimap, since several records may name the same start. The value is the index into
        // uncounted, which is also what used_ holds.
        for (size_t i = 0; i < records.uncounted.size(); ++i)
            if (IsPictureEntry(records.uncounted[i].entry))
                byStart_.emplace(int64_t{records.uncounted[i].entry.StartSector} + 1, i);
    }

    void Run() {
        const int64_t sourceSectors = source_.ByteCount().value_or(0) / kSectorSize +
                                      (source_.ByteCount().value_or(0) % kSectorSize ? 1 : 0);
        const std::vector<SectorRun> covered = CountedPictures(records_, sourceSectors);
        const int64_t last = scope_.wholeDevice
                                 ? sourceSectors
                                 : std::min(sourceSectors, SectorsOf(records_.usedBytes));
        // Has to finish before the loop below, which treats each record not in used_ by then as
        // gone. Take changes used_ and seen_ without a lock, so its calls must not overlap.
        CarvePictures(
            source_, {kFirstTocSector, last}, covered, [this](CarvedPicture& p) { Take(p); },
            scope_.threads, scope_.tick);
        for (const auto& [start, i] : byStart_) {
            if (used_.count(i)) continue;
            GoneRecord(records_.uncounted[i], Covered(covered, start));
        }
    }

private:
    FoundAs RecordFound() const { return records_.masterToc ? FoundAs::PastCount : FoundAs::Live; }

    // Bytes of first.. first + bytes - 1 the map does not call rescued or
    // that could not be read.
    int64_t Missing(int64_t firstSector, int64_t bytes, const std::vector<int64_t>& unreadable) {
        const int64_t from = (firstSector - 1) * kSectorSize;
        int64_t missing = 0;
        // With a map, the map alone decides and `unreadable` is ignored. The range is cut at the
        // map's end, so bytes beyond it do not count as missing.
        if (scope_.map && from < scope_.map->Size())
            missing = scope_.map->Missing(from, std::min(bytes, scope_.map->Size() - from));
        if (!scope_.map) {
            const int64_t last = firstSector + SectorsOf(bytes) - 1;
            for (const int64_t bad : unreadable)
                if (bad <= last) missing += kSectorSize;
        }
        // Unreadable sectors count in full, so a file ending partway into a bad sector would
        // otherwise miss more bytes than it has.
        return std::min(missing, bytes);
    }

    // Whether `data` was handed out before; remembers it.
    bool Seen(const QByteArray& data) {
        // Size and hash stand for the data, so earlier pictures need not be kept in memory.
        const size_t hash =
            std::hash<std::string_view>{}(std::string_view(data.constData(), size_t(data.size())));
        return !seen_.insert({data.size(), hash}).second;
    }

    void Emit(RecoveredPicture& out) {
        // A caller that knows the size sets it beforehand; only 0 falls back to the data's length.
        // Even an empty result spans one sector: first sector 10 with 0 bytes ends at 10.
        out.bytes = out.bytes ? out.bytes : out.data.size();
        out.lastSector = out.firstSector + std::max<int64_t>(SectorsOf(out.bytes), 1) - 1;
        visit_(out);
    }

    // The record of a picture that begins at `p`'s first sector, when its
    // picture is there: whole and ending in the record's last sector, or
    // not whole where the rescue left bytes out.
    bool TakeForRecord(CarvedPicture& p) {
        const auto [from, to] = byStart_.equal_range(p.firstSector);
        for (auto it = from; it != to; ++it) {
            if (used_.count(it->second)) continue;
            const FoundRecord& record = records_.uncounted[it->second];
            const int64_t recordBytes = RecordFileBytes(record.entry);
            const int64_t missing = Missing(p.firstSector, recordBytes, p.unreadable);
            const bool whole = p.end.kind == JpegEnd::Kind::Whole && p.decodes &&
                               p.LastSector() == int64_t{record.entry.EndSector} + 1;
            // Nothing is missing, yet the picture does not fit this record, so another record with
            // the same start may still claim it; failing that, Take reports it as carved.
            if (!whole && missing == 0) continue;
            used_.insert(it->second);
            RecoveredPicture out;
            out.found = RecordFound();
            out.record = record;
            out.firstSector = p.firstSector;
            out.missingBytes = missing;
            out.status = missing > 0 ? RecoveryStatus::Incomplete : RecoveryStatus::Ok;
            // A whole picture may end past the size its record gives; the larger of the two keeps
            // its tail.
            const int64_t bytes = std::max<int64_t>(recordBytes, whole ? int64_t(p.end.end) : 0);
            out.data = RecordBytes(p, bytes);
            out.bytes = bytes;
            // The answer is ignored on purpose: a record's picture is handed out even if seen, but
            // a later carved copy of it becomes a Duplicate.
            Seen(out.data);
            Emit(out);
            return true;
        }
        return false;
    }

    // The first `bytes` bytes from the picture's first sector.
    QByteArray RecordBytes(const CarvedPicture& p, int64_t bytes) {
        // The carver may have stopped short of the record's size, in which case the bytes are read
        // again from the source. The result can still be shorter than asked for.
        if (bytes <= p.data.size()) return p.data.left(bytes);
        SourceBytes more(source_, p.firstSector);
        more.Reach(uint64_t(bytes));
        const auto held = more.Held();
        return QByteArray(reinterpret_cast<const char*>(held.data()),
                          std::min<qsizetype>(qsizetype(held.size()), bytes));
    }

    void Take(CarvedPicture& p) {
        if (TakeForRecord(p)) return;
        RecoveredPicture out;
        out.found = FoundAs::Carved;
        out.firstSector = p.firstSector;
        const bool whole = p.end.kind == JpegEnd::Kind::Whole;
        const int64_t bytes = int64_t(std::max<uint64_t>(p.end.end, 1));
        out.data = p.data.left(bytes);
        out.bytes = bytes;
        if (whole && p.decodes) {
            out.status = RecoveryStatus::Ok;
            // Only whole, decodable pictures are compared or remembered here. The data is dropped
            // for a duplicate, but bytes is already set, so Emit still gives its true size and
            // last sector.
            if (Seen(out.data)) {
                out.status = RecoveryStatus::Duplicate;
                out.data.clear();
            }
        } else {
            // Without an end marker the picture's length is unknown, so nothing is counted missing
            // and it ends up Undecodable.
            out.missingBytes = whole ? Missing(p.firstSector, bytes, p.unreadable) : 0;
            out.status =
                out.missingBytes > 0 ? RecoveryStatus::Incomplete : RecoveryStatus::Undecodable;
        }
        Emit(out);
    }

    // A record whose picture was not found: what the rescue did not get of
    // it, as far as the source holds it, or nothing when it is gone.
    void GoneRecord(const FoundRecord& record, bool underCounted) {
        RecoveredPicture out;
        out.found = RecordFound();
        out.record = record;
        out.firstSector = int64_t{record.entry.StartSector} + 1;
        out.bytes = RecordFileBytes(record.entry);
        // Sectors under a counted picture hold that picture's bytes, so gaps there say nothing
        // about this record. No unreadable list exists here either: without a map the result is 0
        // and the record stays Overwritten.
        out.missingBytes = underCounted ? 0 : Missing(out.firstSector, out.bytes, {});
        out.status = RecoveryStatus::Overwritten;
        if (out.missingBytes > 0) {
            out.status = RecoveryStatus::Incomplete;
            SourceBytes bytes(source_, out.firstSector);
            bytes.Reach(uint64_t(out.bytes));
            out.data = QByteArray(reinterpret_cast<const char*>(bytes.Held().data()),
                                  std::min<qsizetype>(qsizetype(bytes.Held().size()), out.bytes));
        }
        Emit(out);
    }

    SectorSource& source_;
    const CardRecords& records_;
    const RecoveryScope& scope_;
    const std::function<void(RecoveredPicture&)>& visit_;
    std::multimap<int64_t, size_t> byStart_;  // picture records by first sector
    // Indices into records_.uncounted already matched to a carved picture, so that no record is
    // handed out twice.
    std::set<size_t> used_;
    std::set<std::pair<qsizetype, size_t>> seen_;
};

}  // namespace

void RecoverPictures(SectorSource& source, const CardRecords& records, const RecoveryScope& scope,
                     const std::function<void(RecoveredPicture&)>& visit) {
    Recovery(source, records, scope, visit).Run();
}

}  // namespace gpscard
