#pragma once

// The window's report and track lines as lists, for tests: the program
// writes them straight into its memos.
#include <QByteArray>
#include <QByteArrayList>

#include "app/card_report.h"
#include "card_tools/toc_listing.h"
#include "platform/core/line_store.h"
#include "platform/core/number_text.h"
#include "track/track_format.h"

namespace gpscard {

inline QByteArrayList MasterTocReport(const MasterToc& toc) {
    LineStore lines;
    AppendMasterTocReport(toc, lines);
    return lines.ToList();
}

inline QByteArrayList TocEntryReport(const TocEntry& entry) {
    LineStore lines;
    AppendTocEntryReport(entry, FormatTocEntryNumbers(entry), lines);
    return lines.ToList();
}

// The altitude text both track files write; raises as MakeTrackPointTexts does.
inline QByteArray AltitudeText(double metres) {
    return MakeTrackPointTexts({}, {}, metres).altitude.View().toByteArray();
}

// Raises as MakeTrackPointTexts does.
inline QByteArrayList GpxPointLines(double latitude, double longitude, double altitude) {
    const NumberText lat = NumberText::Float(latitude), lon = NumberText::Float(longitude);
    LineStore lines;
    AppendGpxPointLines(MakeTrackPointTexts(lat.View(), lon.View(), altitude), lines);
    return lines.ToList();
}

inline QByteArray TableLine(int hour, int minute, double latitude, double longitude,
                            double altitude) {
    const NumberText lat = NumberText::Float(latitude), lon = NumberText::Float(longitude);
    LineStore lines;
    AppendTableLine(hour, minute, MakeTrackPointTexts(lat.View(), lon.View(), altitude), lines);
    return lines.Line(0).toByteArray();
}

// The time a table line starts with: its text up to the first blank.
inline QByteArray TableTimeText(int hour, int minute) {
    const QByteArray line = TableLine(hour, minute, 1, 1, 1);
    return line.left(line.indexOf(' '));
}

inline QByteArray TocListingBlockHeader(int64_t entry) {
    LineStore lines;
    AppendTocListingBlockHeader(entry, lines);
    return lines.Line(0).toByteArray();
}

}  // namespace gpscard
