/*
 * Searches runs of sectors for JPEG starts, measures each candidate by walking its segments, and
 * test-decodes the whole ones in batches on several threads. CarvePictures reads candidates and
 * hands out finished ones on the calling thread, while a background task decodes the batch before.
 * CandidateScan buffers a window of sectors for the search, and FindJpegEnd reads a candidate only
 * as far as its walk needs. Batches move along in the order they were filled, which keeps the
 * pictures in sector order.
 */
#include "pictures/picture_carver.h"

#include <algorithm>
#include <atomic>
#include <future>
#include <optional>
#include <thread>

#include "pictures/jpeg_codec.h"
#include "pictures/jpeg_markers.h"
#include "pictures/jpeg_walker.h"

namespace gpscard {
namespace {

using namespace jpeg_marker;

// The first walk reads this much; each walk that runs out reads twice as much.
constexpr uint64_t kFirstReach = 512 * 1024;
// The scan for candidates reads this many sectors at a time.
constexpr int64_t kScanRunSectors = 2048;
// Candidates are decoded in batches of this many, or of this many bytes.
constexpr size_t kBatchPictures = 64;
constexpr qsizetype kBatchBytes = 96 * 1024 * 1024;
// The size the check decodes at, in eighths. The entropy-coded data is read
// whole at any size, and that is where corruption shows.
constexpr int kCheckScaleEighths = 1;

// Rounds up: one byte past a full sector counts as another sector.
uint64_t SectorsFor(uint64_t bytes) { return (bytes + kSectorSize - 1) / kSectorSize; }

bool IsJpegStart(const uint8_t* sector) {
    return sector[0] == 0xFF && sector[1] == 0xD8 && sector[2] == 0xFF;
}

// The sectors of a scan, read in runs: where the next candidate lies.
class CandidateScan {
public:
    // Both arguments are kept by reference, so they must outlive the scan.
    CandidateScan(SectorSource& source, const std::function<void()>& tick)
        : source_(source), tick_(tick) {}

    std::optional<int64_t> Next(int64_t from, int64_t to) {
        for (int64_t s = from; s <= to; ++s) {
            if (s < first_ || s >= first_ + count_) Fill(s, to);
            const size_t at = size_t(s - first_) * kSectorSize;
            if (ok_[size_t(s - first_)] && IsJpegStart(bytes_.data() + at)) return s;
        }
        return std::nullopt;
    }

private:
    void Fill(int64_t from, int64_t to) {
        if (tick_) tick_();
        first_ = from;
        count_ = std::min<int64_t>(kScanRunSectors, to - from + 1);
        // What the source still holds from this sector on. Near its end, or when it gives no size,
        // the run shrinks, but to no less than one sector, so Next() has an entry to look at.
        const int64_t held =
            std::max<int64_t>(0, source_.ByteCount().value_or(0) - (from - 1) * kSectorSize);
        count_ = std::max<int64_t>(1, std::min<int64_t>(count_, held / kSectorSize));
        bytes_.assign(size_t(count_) * kSectorSize, 0);
        ok_.assign(size_t(count_), true);
        // When the run fails as a whole, its sectors are read one by one, so an unreadable sector
        // rules out only itself as a start.
        if (source_.ReadRun(from, bytes_.size(), bytes_.data())) return;
        for (int64_t i = 0; i < count_; ++i)
            ok_[size_t(i)] = source_.ReadSector(from + i, bytes_.data() + i * kSectorSize);
    }

    SectorSource& source_;
    const std::function<void()>& tick_;
    int64_t first_ = 0, count_ = 0;
    std::vector<uint8_t> bytes_;
    std::vector<bool> ok_;
};

// The shared counter gives each index to one thread, so no two work on the same picture. The batch
// must not change until this returns.
void Decode(std::vector<CarvedPicture>& batch, int threads) {
    std::atomic<size_t> next{0};
    auto work = [&] {
        for (size_t i = next++; i < batch.size(); i = next++) {
            CarvedPicture& p = batch[i];
            p.decodes = p.end.kind == JpegEnd::Kind::Whole &&
                        DecodesClean(reinterpret_cast<const uint8_t*>(p.data.constData()),
                                     size_t(p.end.end), kCheckScaleEighths);
        }
    };
    std::vector<std::thread> helpers;
    // Counts from 1 because the calling thread works too: 8 threads and 3 pictures start 2
    // helpers.
    for (int t = 1; t < threads && size_t(t) < batch.size(); ++t) helpers.emplace_back(work);
    work();
    for (std::thread& helper : helpers) helper.join();
}

}  // namespace

// An end of 0 still counts as one sector, so the result is never before firstSector. From sector
// 100, an end exactly two sectors on gives 101.
int64_t CarvedPicture::LastSector() const {
    return firstSector + int64_t(SectorsFor(std::max<uint64_t>(end.end, 1))) - 1;
}

JpegEnd FindJpegEnd(SourceBytes& bytes, uint64_t maxBytes) {
    JpegWalkState state;
    // Kept across the walks, since a resumed walk starts past the picture's own SOI and must take
    // any further one as another picture's.
    bool first = true;
    for (uint64_t reach = std::min(kFirstReach, maxBytes);; reach = std::min(reach * 2, maxBytes)) {
        const uint64_t held = std::min(bytes.Reach(reach), maxBytes);
        JpegWalker walker(bytes.Held().first(held), JpegGaps::Refuse, state);
        while (const std::optional<JpegSegment> segment = walker.Next()) {
            if (segment->marker != kSoi) continue;
            if (!first) return {JpegEnd::Kind::Broken, segment->offset};
            first = false;
        }
        switch (walker.stop()) {
            case JpegWalkStop::End:
                return {JpegEnd::Kind::Whole, walker.state().offset};
            case JpegWalkStop::Truncated:
                // No longer reach can bring more bytes here; without this test the loop would walk
                // the same bytes forever.
                if (bytes.AtEnd() || held >= maxBytes) return {JpegEnd::Kind::Cut, held};
                state = walker.state();
                break;
            default:
                return {JpegEnd::Kind::Broken, walker.state().offset};
        }
    }
}

void CarvePictures(SectorSource& source, SectorRun scan, const std::vector<SectorRun>& covered,
                   const std::function<void(CarvedPicture&)>& visit, int threads,
                   const std::function<void()>& tick) {
    // hardware_concurrency() may return 0 when the count isn't known.
    if (threads <= 0) threads = int(std::max(std::thread::hardware_concurrency(), 1u));
    // While one batch is decoded, the next is read and the one before is
    // handed out (its files written).
    std::vector<CarvedPicture> batch, decoding;
    // Declared after `decoding` so that it is destroyed first: the destructor of a std::async
    // future waits for its task, so when `tick` or `visit` throws, the vector outlives the threads
    // using it.
    std::future<void> decoded;
    qsizetype batchBytes = 0;
    const auto handOver = [&] {
        // The task works on `decoding`, so it must be finished before that vector is moved from;
        // get() also rethrows what the task threw.
        if (decoded.valid()) decoded.get();
        std::vector<CarvedPicture> done = std::move(decoding);
        decoding = std::move(batch);
        batch.clear();
        batchBytes = 0;
        if (!decoding.empty())
            decoded =
                std::async(std::launch::async, [&decoding, threads] { Decode(decoding, threads); });
        for (CarvedPicture& p : done) {
            if (tick) tick();
            visit(p);
        }
    };
    CandidateScan candidates(source, tick);
    // `s` only grows, so this index into the sorted covered runs never has to go back.
    size_t c = 0;
    for (int64_t s = scan.first; s <= scan.last;) {
        while (c < covered.size() && covered[c].last < s) ++c;
        if (c < covered.size() && covered[c].first <= s) {
            s = covered[c].last + 1;
            continue;
        }
        // The last sector before the next covered run: with 40..60 covered and `s` at 10, it is
        // 39. It bounds both the search and the room a candidate may fill.
        const int64_t gapEnd =
            c < covered.size() ? std::min(scan.last, covered[c].first - 1) : scan.last;
        const std::optional<int64_t> start = candidates.Next(s, gapEnd);
        if (!start) {
            s = gapEnd + 1;
            continue;
        }
        SourceBytes bytes(source, *start);
        const uint64_t room =
            std::min<uint64_t>(kMaxCarvedBytes, uint64_t(gapEnd - *start + 1) * kSectorSize);
        CarvedPicture p;
        p.firstSector = *start;
        p.end = FindJpegEnd(bytes, room);
        const uint64_t keep =
            std::min<uint64_t>(bytes.Held().size(), SectorsFor(p.end.end) * kSectorSize);
        p.data = QByteArray(reinterpret_cast<const char*>(bytes.Held().data()), qsizetype(keep));
        for (const int64_t bad : bytes.Unreadable())
            if (bad <= p.LastSector()) p.unreadable.push_back(bad);
        // Decided by the walk alone, as the decoding comes later. After a cut or broken candidate,
        // the very next sector may begin a picture.
        s = p.end.kind == JpegEnd::Kind::Whole ? p.LastSector() + 1 : *start + 1;
        batchBytes += p.data.size();
        batch.push_back(std::move(p));
        // Tested after adding, so a batch stays under 160 MiB: less than 96 before, plus one
        // picture of at most 64.
        if (batch.size() >= kBatchPictures || batchBytes >= kBatchBytes) handOver();
    }
    // The first call hands out the batch being decoded and starts the last one; the second waits
    // for that and hands it out.
    handOver();
    handOver();
}

}  // namespace gpscard
