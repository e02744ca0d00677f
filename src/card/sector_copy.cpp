#include "card/sector_copy.h"

#include <algorithm>
#include <cstring>

#include "card/sector_source.h"
#include "card/source_end.h"

namespace gpscard {
namespace {

class Copy {
public:
    Copy(SectorSource& source, const CopyRange& range, const CopyPolicy& policy, CopySink& sink)
        : source_(source),
          range_(range),
          policy_(policy),
          sink_(sink),
          runSectors_(std::max<int64_t>(policy.runSectors, 1)),
          sourceBytes_(source.ByteCount()) {}

    CopyResult Run() {
        if (policy_.reverse) {
            for (int64_t b = range_.last; b >= range_.first && !result_.ended;) {
                const int64_t a = RunStart(b);
                CopyRun(a, b);
                b = a - 1;
            }
        } else {
            for (int64_t a = range_.first; a <= range_.last && !result_.ended && !pastEnd_;) {
                const int64_t b = RunEnd(a);
                CopyRun(a, b);
                a = b + 1;
            }
        }
        return result_;
    }

private:
    size_t BytesOf(int64_t n) const {
        return n == range_.last ? range_.lastBytes : size_t{kSectorSize};
    }
    int64_t Origin() const { return policy_.runsAlignedToCard ? 1 : range_.first; }
    int64_t RunEnd(int64_t a) const {
        if (a < 1) return std::min<int64_t>(range_.last, 0);
        const int64_t origin = Origin();
        return std::min(range_.last, origin + ((a - origin) / runSectors_ + 1) * runSectors_ - 1);
    }
    int64_t RunStart(int64_t b) const {
        if (b < 1) return range_.first;
        const int64_t origin = Origin();
        return std::max(range_.first, origin + (b - origin) / runSectors_ * runSectors_);
    }

    // The bytes a read of a..b in one go takes, when the source holds them:
    // the whole last sector from a drive, what an image holds of it (at
    // least the bytes wanted, as SectorPartRead asks).
    std::optional<size_t> RunTaken(int64_t a, int64_t b) {
        if (a < 1 || a > b || !sourceBytes_) return std::nullopt;
        const size_t held = source_.BytesHeld(b);
        const size_t wanted = BytesOf(b);
        if (b != range_.last || source_.IsDrive() ? held < size_t{kSectorSize}
                                                  : held < std::max<size_t>(wanted, 1))
            return std::nullopt;
        return static_cast<size_t>(b - a) * kSectorSize + held;
    }

    bool Give(const CopyPiece& piece) {
        if (!sink_.Bytes(piece)) {
            result_.ended = true;
            return false;
        }
        result_.sectors += piece.sectors;
        result_.bytes += static_cast<int64_t>(piece.size);
        return true;
    }

    void CopyRun(int64_t a, int64_t b) {
        if (const std::optional<size_t> taken = RunTaken(a, b)) {
            if (ReadWhole(a, b, *taken) || result_.ended) return;
            if (!policy_.failedRunBySector) {
                sink_.Problem({CopyProblem::Kind::RunFailed, a, b});
                result_.unreadable += b - a + 1;
                if (policy_.onUnreadable == CopyPolicy::OnUnreadable::Stop) result_.ended = true;
                return;
            }
            // A run may fail because the card was taken out: what now lies
            // past its end goes by the rule for outside sectors.
            sourceBytes_ = source_.ByteCount();
        }
        if (policy_.reverse) {
            for (int64_t k = b; k >= a && !result_.ended; --k) CopyAlone(k);
        } else {
            for (int64_t k = a; k <= b && !result_.ended && !pastEnd_; ++k) {
                if (const std::optional<int64_t> skipTo =
                        SkippedSectors(k, range_.first, range_.last, sourceBytes_)) {
                    sink_.Problem({CopyProblem::Kind::Outside, k, *skipTo});
                    if (!result_.leftOutFrom) result_.leftOutFrom = k;
                    pastEnd_ = *skipTo >= range_.last;
                    k = *skipTo;
                    continue;
                }
                CopyAlone(k);
            }
        }
    }

    // Reads a..b in one go and hands it on; false when it could not be read
    // (or the copy ended).
    bool ReadWhole(int64_t a, int64_t b, size_t taken) {
        const int64_t sectors = b - a + 1;
        const size_t size = static_cast<size_t>(sectors - 1) * kSectorSize + BytesOf(b);
        if (!sink_.ReadStarts()) {
            result_.ended = true;
            return false;
        }
        // An image file mapped in memory goes to a file without a copy.
        if (const uint8_t* mapped =
                policy_.mapped && size > 0 ? source_.MappedRun(a, taken) : nullptr) {
            const bool sent = sink_.Bytes({a, sectors, mapped, size, true});
            source_.ReleaseMappedRun(a, size);
            if (sent) {
                sink_.ReadEnds({CopyRead::Kind::Run, sectors});
                result_.sectors += sectors;
                result_.bytes += static_cast<int64_t>(size);
                return true;
            }
        }
        uint8_t* const room = sink_.Room(taken);
        uint8_t* const into = room ? room : source_.RunRoom(taken);
        if (!source_.ReadRun(a, taken, into)) {
            sink_.ReadEnds({CopyRead::Kind::FailedRun, 0});
            return false;
        }
        sink_.ReadEnds({CopyRead::Kind::Run, sectors});
        Give({a, sectors, into, size, false});
        return true;
    }

    void CopyAlone(int64_t k) {
        if (!sink_.ReadStarts()) {
            result_.ended = true;
            return;
        }
        const size_t count = BytesOf(k);
        uint8_t* const sector = source_.RunRoom(kSectorSize);
        // An image ends inside its last file's last sector: what is wanted
        // of a sector it holds in part counts as read.
        const bool read = SectorPartRead(source_, k, count, source_.ReadSector(k, sector));
        sink_.ReadEnds({CopyRead::Kind::Sector, 1});
        if (!read) {
            ++result_.unreadable;
            sink_.Problem({CopyProblem::Kind::Unreadable, k, k});
            if (policy_.onUnreadable == CopyPolicy::OnUnreadable::Stop) {
                result_.ended = true;
                return;
            }
            if (policy_.onUnreadable == CopyPolicy::OnUnreadable::Skip) return;
            // Zeros, not another sector's bytes: a gap must not pass for data.
            std::memset(sector, 0, kSectorSize);
        }
        Give({k, 1, sector, count, false});
    }

    SectorSource& source_;
    const CopyRange& range_;
    const CopyPolicy& policy_;
    CopySink& sink_;
    const int64_t runSectors_;
    std::optional<int64_t> sourceBytes_;
    CopyResult result_;
    bool pastEnd_ = false;  // the rest of the range lies past the source's end
};

}  // namespace

CopyResult CopySectors(SectorSource& source, const CopyRange& range, const CopyPolicy& policy,
                       CopySink& sink) {
    return Copy(source, range, policy, sink).Run();
}

}  // namespace gpscard
