#pragma once

#include <QByteArray>
#include <memory>

#include "card/card_layout.h"

namespace gpscard::cli {

// A form of the track: the bytes before the first point, for each entry
// that gives a point, and after the last one. A new form (another GPX
// version, another format) is one more implementation.
class TrackOutput {
public:
    virtual ~TrackOutput() = default;
    virtual QByteArray Begin() = 0;
    // Raises the platform's error for a point that can't be written (an
    // altitude that is no number).
    virtual QByteArray Point(int32_t n, const TocEntry& entry) = 0;
    virtual QByteArray End() = 0;
};

// The window's GPX lines, CP1252 with CR LF.
std::unique_ptr<TrackOutput> WindowGpxOutput();

}  // namespace gpscard::cli
