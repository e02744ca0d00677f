#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>

namespace gpscard {

class SectorSource;

// The one way sectors are copied out of a source: a picture into its file or
// into memory, a card into an image, the passes of a rescue. What differs
// between them is said by the policy; where the bytes go, by the sink.

// Something a copy met.
struct CopyProblem {
    enum class Kind {
        // Sector `first` (== last) could not be read. By the policy it was
        // written as zeros, left out of the copy, or ended it.
        Unreadable,
        // A run first..last that could not be read in one go, left whole for
        // a later pass (the policy reads no failed run again sector by
        // sector); with OnUnreadable::Stop it ends the copy.
        RunFailed,
        // Sectors first..last lie outside the source and were left out.
        Outside,
    };
    Kind kind = Kind::Unreadable;
    int64_t first = 0;
    int64_t last = 0;
};

// The next bytes of a copy: those of sectors first .. first + sectors - 1,
// `size` in all (the copy's last sector may be wanted only in part).
struct CopyPiece {
    int64_t first = 0;
    int64_t sectors = 0;
    const uint8_t* data = nullptr;
    size_t size = 0;
    // The bytes lie in a mapping of the source, which only the kernel may
    // read (SectorSource::MappedRun): they may go to a file
    // (OutputFile::WriteMapped), nowhere else. Only a policy that asks for
    // them gives them.
    bool mapped = false;
};

// One read from the source, ended: a run read whole (`sectors` of them), a
// run that could not be read whole (`sectors` 0), or one sector read alone
// (`sectors` 1, whether it came or not).
struct CopyRead {
    enum class Kind { Run, FailedRun, Sector };
    Kind kind = Kind::Run;
    int64_t sectors = 0;
};

// Where a copy's bytes and findings go.
class CopySink {
public:
    virtual ~CopySink() = default;
    // The next piece, in order. False ends the copy (a write failed, or the
    // sink wants no more); a mapped piece not taken comes again as bytes the
    // program may read.
    virtual bool Bytes(const CopyPiece& piece) = 0;
    virtual void Problem(const CopyProblem& problem) = 0;
    // Before each read from the source, for timing and for being stopped:
    // false ends the copy there, before the read.
    virtual bool ReadStarts() { return true; }
    virtual void ReadEnds(const CopyRead& read) { (void)read; }
    // Memory where a run of `size` bytes may be read straight into, to come
    // back through Bytes from there; nothing (the default) has it read into
    // the source's own run buffer.
    virtual uint8_t* Room(size_t size) {
        (void)size;
        return nullptr;
    }
};

// How a copy reads, and what a sector that can't be read becomes.
struct CopyPolicy {
    enum class OnUnreadable {
        Zeros,  // its bytes are zeros, and the copy goes on
        Skip,   // it is left out of the pieces (the next piece starts later)
        Stop,   // the copy ends before it
    };
    // Sectors read in one go at most.
    int64_t runSectors = 8192;
    // Runs end at multiples of runSectors counted from sector 1 (a device's
    // read-ahead blocks), instead of from the copy's first sector.
    bool runsAlignedToCard = false;
    // Whether the runs of a mapped image come as mapped pieces.
    bool mapped = false;
    // Whether a run that can't be read whole is read again sector by sector
    // (else it is told as RunFailed and left out).
    bool failedRunBySector = true;
    OnUnreadable onUnreadable = OnUnreadable::Zeros;
    // Read backwards: the runs from the last one down, and the sectors of a
    // failed run from its last one down. Pieces then come in that order.
    bool reverse = false;
};

// Sectors first..last, of the last one its first `lastBytes` bytes (at most 512).
struct CopyRange {
    int64_t first = 0;
    int64_t last = 0;
    size_t lastBytes = 512;
};

struct CopyResult {
    int64_t sectors = 0;  // sectors whose bytes went to the sink
    int64_t bytes = 0;    // bytes that went to the sink
    int64_t unreadable =
        0;  // sectors that could not be read (those of failed runs left whole included)
    // The first sector of sectors left out because they lie outside the source.
    std::optional<int64_t> leftOutFrom;
    // The sink or the policy ended the copy before its end.
    bool ended = false;
};

// Copies `range` of `source` to `sink` by `policy`. A run is read in one go
// where the source holds it (a drive: whole sectors; an image: also its short
// end when it holds the bytes wanted); a run the source holds only in part,
// or a failed run, goes sector by sector. A sector that can't be read is
// never passed off as the bytes of another. Of a run of sectors outside the
// source only the first is read (and told unreadable); the rest are left out
// with one Outside problem. The source's length is asked again after a
// failed run: a card taken out meanwhile then ends the copy as outside.
CopyResult CopySectors(SectorSource& source, const CopyRange& range, const CopyPolicy& policy,
                       CopySink& sink);

}  // namespace gpscard
