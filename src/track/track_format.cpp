/*
 * Builds the text of the GPS export from numbers that are formatted once per point.
 * MakeTrackPointTexts prepares a point, and the two append functions write it to a LineStore as
 * GPX elements or as a table row. The GPX points belong between the header and footer lines, which
 * open and close the enclosing elements.
 */
#include "track/track_format.h"

#include "card/card_layout.h"

#include "platform/core/line_store.h"

namespace gpscard {

TrackPointTexts MakeTrackPointTexts(QByteArrayView latitude, QByteArrayView longitude,
                                    double altitude) {
    // Latitude and longitude are only views, so the caller's bytes must outlive the returned
    // point.
    TrackPointTexts point{latitude, longitude, {}};
    const int64_t metres = TruncToInt64(altitude);
    point.altitude.size =
        static_cast<uint8_t>(WriteInt(point.altitude.bytes, metres) - point.altitude.bytes);
    return point;
}

QByteArrayList GpxHeaderLines() { return {"<gpx>", "<trk>", "<name>Morvanto</name>", "<trkseg>"}; }

void AppendGpxPointLines(const TrackPointTexts& point, LineStore& lines) {
    LineBuilder(lines)
        .Text("<trkpt lat=\"")
        .PointText(point.latitude)
        .Text("\" lon=\"")
        .PointText(point.longitude)
        .Text("\">")
        .End();
    LineBuilder(lines).Text("<ele>").Text(point.altitude).Text("</ele>").End();
    LineBuilder(lines).Text("</trkpt>").End();
}

QByteArrayList GpxFooterLines() { return {"</trkseg>", "</trk>", "</gpx>"}; }

void AppendTableLine(int hour, int minute, const TrackPointTexts& point, LineStore& lines) {
    static constexpr char kGap[] = "   ";
    NumberText time;
    // The inner call writes the hour and returns its end, where the minute follows.
    const char* end = WriteTwoDigitsWhenSmall(WriteTwoDigitsWhenSmall(time.bytes, hour), minute);
    time.size = static_cast<uint8_t>(end - time.bytes);
    LineBuilder(lines)
        .Text(time)
        .Text(kGap)
        .PointText(point.latitude)
        .Text(kGap)
        .PointText(point.longitude)
        .Text(kGap)
        .Text(point.altitude)
        .End();
}

bool EntryGivesPoint(const QByteArray& folderName, double east) {
    return !IsInitFolder(folderName) && east > 0.0;
}

}  // namespace gpscard
