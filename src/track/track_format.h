#pragma once

#include <QByteArray>
#include <QByteArrayList>
#include <QByteArrayView>

#include "platform/core/number_text.h"

namespace gpscard {

class LineStore;

// Texts of the GPS export: the GPX file and the text table. Every line is
// CP1252 bytes without its line end; the file writer adds CR LF. Latitudes
// and longitudes carry a point whatever the locale (PointFloatToStr).

// The numbers of one track point as both files write them, each formatted
// once: latitude and longitude from their general-format texts in the
// locale's form (as the report has them), the altitude cut toward zero to a
// whole number (64-bit), in decimal.
struct TrackPointTexts {
    QByteArrayView latitude;
    QByteArrayView longitude;
    NumberText altitude;
};
// Raises the floating-point error for an altitude of NaN, an infinity or a
// value beyond the 64-bit range, as the platform's truncation does.
TrackPointTexts MakeTrackPointTexts(QByteArrayView latitude, QByteArrayView longitude,
                                    double altitude);

// "<gpx>", "<trk>", "<name>Morvanto</name>", "<trkseg>".
QByteArrayList GpxHeaderLines();
// `<trkpt lat="48.5" lon="11.25">`, `<ele>512</ele>`, `</trkpt>`.
void AppendGpxPointLines(const TrackPointTexts& point, LineStore& lines);
// "</trkseg>", "</trk>", "</gpx>".
QByteArrayList GpxFooterLines();

// One line of the text table: time, latitude, longitude and altitude, each
// joined to the next by three blanks ("0905   48.5   11.25   512"). The time
// is hour and minute, each in two digits: a value below 10 gets a leading
// "0", any other is written in plain decimal (100, 5 -> "10005").
void AppendTableLine(int hour, int minute, const TrackPointTexts& point, LineStore& lines);

// Whether a TOC entry gives a track point: its folder is not exactly "INIT"
// (case and length count) and its East is greater than 0.0; a NaN East gives
// none.
bool EntryGivesPoint(const QByteArray& folderName, double east);

}  // namespace gpscard
