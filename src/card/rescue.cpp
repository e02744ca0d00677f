#include "card/rescue.h"

#include <algorithm>
#include <map>
#include <optional>

#include "card/sector_copy.h"
#include "card/sector_source.h"
#include "platform/core/raw_device.h"

namespace gpscard {
namespace {

// The copy phase reads in the device's read-ahead blocks, as a plain image
// copy does, so that a healthy card costs what that costs.
constexpr int64_t kCopyRunSectors = kReadAheadBytes / kSectorSize;
// A run that failed is read once more in smaller runs before trimming, which
// goes sector by sector: 64 KiB, as ddrescue's clusters.
constexpr int64_t kSmallRunSectors = 128;
// After the second failed run in a row the copy steps this far past it,
// twice as far after each further one: a dying area is left for the later
// phases instead of costing a slow failure per run.
constexpr int64_t kFirstSkipSectors = 128;
constexpr int64_t kMostSkipSectors = int64_t{1} << 21;  // 1 GiB

}  // namespace

std::vector<SectorSpan> Disjoint(const std::vector<SectorSpan>& areas, size_t before) {
    std::vector<SectorSpan> out;
    std::map<int64_t, int64_t> taken;  // first -> last, apart and not touching
    for (size_t i = 0; i < areas.size(); ++i) {
        const SectorSpan& area = areas[i];
        int64_t from = i < before ? area.last + 1 : area.first;
        auto it = taken.upper_bound(from);
        if (it != taken.begin() && std::prev(it)->second >= from) --it;
        // A piece that goes on where the one before ends joins it: pictures
        // in card order lie one after the other, and are read in long runs.
        const auto put = [&out](int64_t first, int64_t last) {
            if (!out.empty() && out.back().last + 1 == first)
                out.back().last = last;
            else
                out.push_back({first, last});
        };
        for (; it != taken.end() && it->first <= area.last && from <= area.last; ++it) {
            if (it->first > from) put(from, it->first - 1);
            from = std::max(from, it->second + 1);
        }
        if (from <= area.last) put(from, area.last);
        int64_t first = area.first, last = area.last;
        auto lo = taken.upper_bound(first);
        if (lo != taken.begin() && std::prev(lo)->second + 1 >= first) --lo;
        auto hi = lo;
        for (; hi != taken.end() && hi->first <= last + 1; ++hi) {
            first = std::min(first, hi->first);
            last = std::max(last, hi->second);
        }
        taken.erase(lo, hi);
        taken[first] = last;
    }
    return out;
}

// Takes what a copy brings into the image and the map.
class RescueSink : public CopySink {
public:
    RescueSink(Rescue& rescue, BlockStatus onFail, bool skipping)
        : rescue_(rescue), onFail_(onFail), skipping_(skipping) {}

    bool Bytes(const CopyPiece& piece) override {
        const int64_t offset = (piece.first - 1) * kSectorSize;
        if (!rescue_.image_.WriteAt(offset, piece.data, piece.size)) {
            rescue_.writeFailed_ = true;
            return false;
        }
        rescue_.map_.Mark(offset, static_cast<int64_t>(piece.size), BlockStatus::Finished);
        rescue_.map_.currentPos = offset;
        rescue_.failuresInRow_ = 0;
        rescue_.watch_.Changed(rescue_.map_, static_cast<int64_t>(piece.size), false);
        return true;
    }
    void Problem(const CopyProblem& problem) override {
        const int64_t offset = (problem.first - 1) * kSectorSize;
        const int64_t end = std::min(problem.last * kSectorSize, rescue_.sourceBytes_);
        rescue_.map_.Mark(offset, end - offset, onFail_);
        rescue_.map_.currentPos = offset;
        failedAt = problem.first;
        rescue_.watch_.Changed(rescue_.map_, 0, false);
        if (!skipping_ || ++rescue_.failuresInRow_ < 2) return;
        const int64_t sectors = (rescue_.sourceBytes_ + kSectorSize - 1) / kSectorSize;
        const int64_t most = std::clamp<int64_t>(sectors / 64, kFirstSkipSectors, kMostSkipSectors);
        const int failures = std::min(rescue_.failuresInRow_ - 2, 30);
        const int64_t skip = std::min(kFirstSkipSectors << failures, most);
        skipTo = rescue_.settings_.reverse ? problem.first - 1 - skip : problem.last + 1 + skip;
    }
    bool ReadStarts() override {
        if (skipTo) return false;
        stopped = !rescue_.watch_.Go();
        return !stopped;
    }

    std::optional<int64_t> skipTo;    // where the copy is to go on, stepping past a failing area
    std::optional<int64_t> failedAt;  // the first sector of the last failed read
    bool stopped = false;

private:
    Rescue& rescue_;
    BlockStatus onFail_;
    bool skipping_;
};

namespace {

CopyPolicy SectorPolicy(bool reverse, CopyPolicy::OnUnreadable on) {
    CopyPolicy policy;
    policy.runSectors = 1;
    policy.failedRunBySector = false;
    policy.onUnreadable = on;
    policy.reverse = reverse;
    return policy;
}

}  // namespace

Rescue::Rescue(SectorSource& source, RescueMap& map, RescueImage& image, RescueWatch& watch,
               RescueSettings settings)
    : source_(source),
      map_(map),
      image_(image),
      watch_(watch),
      settings_(settings),
      sourceBytes_(map.Size()) {}

std::vector<SectorSpan> Rescue::SpansOf(BlockStatus status, const SectorSpan& area) const {
    std::vector<SectorSpan> spans;
    const int64_t from = (area.first - 1) * kSectorSize;
    for (const MapBlock& block :
         map_.Blocks(status, from, (area.last - area.first + 1) * kSectorSize))
        spans.push_back(
            {block.pos / kSectorSize + 1, (block.pos + block.size - 1) / kSectorSize + 1});
    return spans;
}

void Rescue::StartPhase(RescuePhase phase, int pass) {
    map_.phase = phase;
    map_.pass = pass;
    watch_.Changed(map_, 0, true);
}

bool Rescue::AnyOf(BlockStatus status, const std::vector<SectorSpan>& areas) const {
    return std::any_of(areas.begin(), areas.end(),
                       [&](const SectorSpan& area) { return !SpansOf(status, area).empty(); });
}

bool Rescue::StartPhase(RescuePhase phase, int pass, BlockStatus status,
                        const std::vector<SectorSpan>& areas) {
    if (!AnyOf(status, areas)) return false;
    StartPhase(phase, pass);
    return true;
}

bool Rescue::Copy(const std::vector<SectorSpan>& areas) {
    const std::vector<SectorSpan> disjoint = Disjoint(areas);
    if (StartPhase(RescuePhase::Copying, 1, BlockStatus::NonTried, disjoint) &&
        !CopyPass(disjoint, BlockStatus::NonTried, kCopyRunSectors, true))
        return false;
    if (StartPhase(RescuePhase::Copying, 2, BlockStatus::NonTried, disjoint) &&
        !CopyPass(disjoint, BlockStatus::NonTried, kCopyRunSectors, false))
        return false;
    return !StartPhase(RescuePhase::Copying, 3, BlockStatus::NonTrimmed, disjoint) ||
           CopyPass(disjoint, BlockStatus::NonTrimmed, kSmallRunSectors, false);
}

bool Rescue::CopyPass(const std::vector<SectorSpan>& areas, BlockStatus status, int64_t runSectors,
                      bool skipping) {
    CopyPolicy policy;
    policy.runSectors = runSectors;
    policy.runsAlignedToCard = true;
    policy.failedRunBySector = false;
    policy.onUnreadable = CopyPolicy::OnUnreadable::Skip;
    policy.reverse = settings_.reverse;
    failuresInRow_ = 0;
    for (const SectorSpan& area : areas) {
        for (const SectorSpan& span : SpansOf(status, area)) {
            int64_t lo = span.first, hi = span.last;
            while (lo <= hi) {
                RescueSink sink(*this, BlockStatus::NonTrimmed, skipping);
                CopySectors(source_, {lo, hi, source_.BytesHeld(hi)}, policy, sink);
                if (writeFailed_ || sink.stopped) return false;
                if (!sink.skipTo) break;
                (settings_.reverse ? hi : lo) = *sink.skipTo;
            }
        }
    }
    return true;
}

bool Rescue::Trim(const std::vector<SectorSpan>& areas) {
    using On = CopyPolicy::OnUnreadable;
    if (!StartPhase(RescuePhase::Trimming, 1, BlockStatus::NonTrimmed, areas)) return true;
    for (const SectorSpan& area : areas) {
        for (const SectorSpan& span : SpansOf(BlockStatus::NonTrimmed, area)) {
            // From the front up to the first sector that fails, then from the
            // back down to the last; what lies between is left for scraping.
            RescueSink front(*this, BlockStatus::BadSector, false);
            CopySectors(source_, {span.first, span.last, source_.BytesHeld(span.last)},
                        SectorPolicy(false, On::Stop), front);
            if (writeFailed_ || front.stopped) return false;
            if (!front.failedAt || *front.failedAt >= span.last) continue;
            const int64_t bad = *front.failedAt;
            RescueSink back(*this, BlockStatus::BadSector, false);
            CopySectors(source_, {bad + 1, span.last, source_.BytesHeld(span.last)},
                        SectorPolicy(true, On::Stop), back);
            if (writeFailed_ || back.stopped) return false;
            if (back.failedAt && *back.failedAt > bad + 1) {
                const int64_t from = bad * kSectorSize;
                map_.Mark(from, (*back.failedAt - 1) * kSectorSize - from, BlockStatus::NonScraped);
            }
        }
    }
    return true;
}

bool Rescue::SectorPass(const std::vector<SectorSpan>& areas, BlockStatus status, bool reverse) {
    for (const SectorSpan& area : areas) {
        for (const SectorSpan& span : SpansOf(status, area)) {
            RescueSink sink(*this, BlockStatus::BadSector, false);
            CopySectors(source_, {span.first, span.last, source_.BytesHeld(span.last)},
                        SectorPolicy(reverse, CopyPolicy::OnUnreadable::Skip), sink);
            if (writeFailed_ || sink.stopped) return false;
        }
    }
    return true;
}

bool Rescue::Settle(const std::vector<SectorSpan>& areas) {
    const std::vector<SectorSpan> disjoint = Disjoint(areas);
    if (!Trim(disjoint)) return false;
    return !StartPhase(RescuePhase::Scraping, 1, BlockStatus::NonScraped, disjoint) ||
           SectorPass(disjoint, BlockStatus::NonScraped, settings_.reverse);
}

bool Rescue::Finish(const std::vector<SectorSpan>& areas) {
    const std::vector<SectorSpan> disjoint = Disjoint(areas);
    if (!Settle(disjoint)) return false;
    for (int pass = 1; pass <= settings_.retries; ++pass) {
        if (!StartPhase(RescuePhase::Retrying, pass, BlockStatus::BadSector, disjoint)) break;
        // Each retry pass goes the other way from the one before.
        if (!SectorPass(disjoint, BlockStatus::BadSector, settings_.reverse != (pass % 2 == 0)))
            return false;
    }
    StartPhase(RescuePhase::Finished, 1);
    return true;
}

}  // namespace gpscard
