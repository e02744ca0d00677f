/*
 * Gives the GPX track as CR LF bytes in three stages; it keeps no state between calls, so the
 * caller must ask for the header, the points and the footer in that order.
 */
#include "cli/track_output.h"

#include "platform/core/output_file.h"
#include "track/track_format.h"

namespace gpscard::cli {
namespace {

class WindowGpx : public TrackOutput {
public:
    QByteArray Begin() override { return JoinLinesCrLf(GpxHeaderLines()); }
    QByteArray Point(int32_t, const TocEntry& entry) override {
        return JoinLinesCrLf(GpxPointLines(entry.North, entry.East, entry.Altitude));
    }
    QByteArray End() override { return JoinLinesCrLf(GpxFooterLines()); }
};

}  // namespace

std::unique_ptr<TrackOutput> WindowGpxOutput() { return std::make_unique<WindowGpx>(); }

}  // namespace gpscard::cli
