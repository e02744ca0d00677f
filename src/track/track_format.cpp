#include "track/track_format.h"

#include "platform/core/number_text.h"

namespace gpscard {

QByteArray AltitudeText(double metres) { return IntToStr(TruncToInt64(metres)); }

QByteArray TableTimeText(int hour, int minute) {
    return TwoDigitsWhenSmall(hour) + TwoDigitsWhenSmall(minute);
}

QByteArrayList GpxHeaderLines() { return {"<gpx>", "<trk>", "<name>Morvanto</name>", "<trkseg>"}; }

QByteArrayList GpxPointLines(double latitude, double longitude, double altitude) {
    return {"<trkpt lat=\"" + PointFloatToStr(latitude) + "\" lon=\"" + PointFloatToStr(longitude) +
                "\">",
            "<ele>" + AltitudeText(altitude) + "</ele>", "</trkpt>"};
}

QByteArrayList GpxFooterLines() { return {"</trkseg>", "</trk>", "</gpx>"}; }

QByteArray TableLine(int hour, int minute, double latitude, double longitude, double altitude) {
    static constexpr char kGap[] = "   ";
    return TableTimeText(hour, minute) + kGap + PointFloatToStr(latitude) + kGap +
           PointFloatToStr(longitude) + kGap + AltitudeText(altitude);
}

bool EntryGivesPoint(const QByteArray& folderName, double east) {
    return folderName != "INIT" && east > 0.0;
}

}  // namespace gpscard
