/*
 * Steps through a JPEG one segment per Next() call, from an offset and an in-scan flag that are
 * updated as it goes. Inside scan data, or when gaps are skipped, NextMarker searches for the next
 * marker; otherwise one must stand right at the offset. The first stop reason sticks, so later
 * calls return empty, and the state left behind lets a new walker go on over longer bytes.
 */
#include "pictures/jpeg_walker.h"

#include <cstring>

namespace gpscard {

using namespace jpeg_marker;

JpegWalker::JpegWalker(std::span<const uint8_t> bytes, JpegGaps gaps, JpegWalkState state)
    : bytes_(bytes), gaps_(gaps), state_(state) {}

std::optional<JpegSegment> JpegWalker::Stop(JpegWalkStop why) {
    stop_ = why;
    return std::nullopt;
}

uint64_t JpegWalker::NextMarker(uint64_t from) const {
    const uint64_t size = bytes_.size();
    uint64_t at = from;
    while (at + 1 < size) {
        // The search leaves out the last byte, so that bytes_[at + 1] can be read.
        const void* found = std::memchr(bytes_.data() + at, kFill, size - at - 1);
        if (!found) return size;
        at = uint64_t(static_cast<const uint8_t*>(found) - bytes_.data());
        const uint8_t next = bytes_[at + 1];
        if (next != kStuffed && next != kFill && !IsRestart(next)) return at;
        // One byte on, not two: in FF FF D9 the second FF is the one that begins the marker.
        ++at;
    }
    return size;
}

std::optional<JpegSegment> JpegWalker::Next() {
    if (stop_ != JpegWalkStop::None) return std::nullopt;
    const uint64_t size = bytes_.size();
    uint64_t at = state_.offset;
    if (state_.inScan || gaps_ == JpegGaps::Skip) {
        at = NextMarker(at);
        if (at >= size) {
            // A last 0xFF may begin a marker in longer bytes.
            state_.offset = size > state_.offset && bytes_[size - 1] == kFill ? size - 1 : size;
            return Stop(JpegWalkStop::Truncated);
        }
        state_.inScan = false;
    } else {
        if (at >= size) return Stop(JpegWalkStop::Truncated);
        if (bytes_[at] != kFill) return Stop(JpegWalkStop::NotAMarker);
        while (at + 1 < size && bytes_[at + 1] == kFill) ++at;
        if (at + 1 >= size) return Stop(JpegWalkStop::Truncated);
        if (bytes_[at + 1] == kStuffed) return Stop(JpegWalkStop::NotAMarker);
    }
    // Set before the length is checked, so a segment cut short is read again from its 0xFF when
    // the walk resumes.
    state_.offset = at;
    JpegSegment segment{bytes_[at + 1], at, 2, {}};
    if (HasLength(segment.marker)) {
        if (at + 4 > size) return Stop(JpegWalkStop::Truncated);
        // Length bytes 00 10 give 16: a segment of 18 bytes with a body of 14.
        const uint64_t length = uint64_t{bytes_[at + 2]} << 8 | bytes_[at + 3];
        if (length < 2) return Stop(JpegWalkStop::BadLength);
        if (at + 2 + length > size) return Stop(JpegWalkStop::Truncated);
        segment.size = 2 + length;
        segment.body = bytes_.subspan(at + 4, length - 2);
    }
    state_ = {segment.end(), segment.marker == kSos};
    if (segment.marker == kEoi) stop_ = JpegWalkStop::End;
    return segment;
}

std::optional<JpegFrameSize> FrameSize(const JpegSegment& segment) {
    const std::span<const uint8_t> body = segment.body;
    if (!IsFrameHeader(segment.marker) || body.size() < 5) return std::nullopt;
    // Precision, then the number of lines and the samples per line.
    return JpegFrameSize{body[3] << 8 | body[4], body[1] << 8 | body[2]};
}

}  // namespace gpscard
