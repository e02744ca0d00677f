/*
 * Steps a JpegWalker through the bytes and tallies SOS segments. The loop ends at EOI, where the
 * walk stops, or once the tally passes `limit`.
 */
#include "pictures/jpeg_scans.h"

#include "pictures/jpeg_walker.h"

namespace gpscard {

int CountJpegScans(const uint8_t* data, size_t size, int limit) {
    JpegWalker walker({data, size}, JpegGaps::Skip);
    int scans = 0;
    while (scans <= limit) {
        const std::optional<JpegSegment> segment = walker.Next();
        if (!segment || segment->marker == jpeg_marker::kEoi) break;
        if (segment->marker == jpeg_marker::kSos) ++scans;
    }
    return scans;
}

}  // namespace gpscard
