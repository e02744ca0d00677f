#pragma once

#include <cstdint>
#include <optional>
#include <span>

#include "pictures/jpeg_markers.h"

namespace gpscard {

// One segment of a JPEG: a marker and, when it has a length, its body.
struct JpegSegment {
    uint8_t marker = 0;
    uint64_t offset = 0;  // of the 0xFF before the marker code
    uint64_t size = 2;    // marker, length and body
    std::span<const uint8_t> body;
    uint64_t end() const { return offset + size; }
};

// Why a walk ended.
enum class JpegWalkStop {
    None,        // still walking
    End,         // the EOI marker was the last segment
    Truncated,   // the bytes end inside a segment, inside a scan or before EOI
    NotAMarker,  // where a segment should begin, none does
    BadLength,   // a length that doesn't cover its own two bytes
};

// What to do with bytes between segments that are no marker.
enum class JpegGaps {
    Refuse,  // stop with NotAMarker
    Skip,    // pass over them to the next marker, as a decoder's marker reader does
};

// Where a walk is: enough to go on over longer bytes that begin the same.
struct JpegWalkState {
    uint64_t offset = 0;
    bool inScan = false;  // entropy-coded data comes first
};

// Walks a JPEG's segments from `state.offset` (in a whole file, from its
// SOI): segments with a length are stepped over by it, so that nothing in
// their bodies (an EXIF thumbnail with its own SOI and EOI) is taken for a
// marker; the entropy-coded data after each scan header is passed over to
// its next marker (a 0xFF followed by neither a stuffed zero, a fill byte
// nor a restart). Fill bytes before a marker are passed over; the segment
// starts at the last of them. Offsets count from the start of `bytes`.
class JpegWalker {
public:
    explicit JpegWalker(std::span<const uint8_t> bytes, JpegGaps gaps = JpegGaps::Refuse,
                        JpegWalkState state = {});

    // The next segment; empty once the walk has stopped (see stop()).
    std::optional<JpegSegment> Next();

    JpegWalkStop stop() const { return stop_; }
    // After the last segment returned; where the walk stopped, it is the
    // start of what was cut off or isn't a segment.
    JpegWalkState state() const { return state_; }

private:
    std::optional<JpegSegment> Stop(JpegWalkStop why);
    // The offset of the 0xFF of the next marker at or after `from`, passing
    // over stuffed zeros, fill bytes and restarts; the size of the bytes
    // when there is none.
    uint64_t NextMarker(uint64_t from) const;

    std::span<const uint8_t> bytes_;
    JpegGaps gaps_;
    JpegWalkState state_;
    JpegWalkStop stop_ = JpegWalkStop::None;
};

// The size a frame header (SOFn) gives; empty for other segments and frame
// headers too short to hold one.
struct JpegFrameSize {
    int width = 0, height = 0;
};
std::optional<JpegFrameSize> FrameSize(const JpegSegment& segment);

}  // namespace gpscard
