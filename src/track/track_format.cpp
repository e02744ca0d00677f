#include "track/track_format.h"

#include "platform/core/number_text.h"

namespace gpscard {
namespace {

QByteArray TwoDigits(int value) {
    QByteArray text = IntToStr(value);
    if (value < 10) text.prepend('0');
    return text;
}

}  // namespace

QByteArray PointCoordinateText(double degrees) {
    QByteArray text = FloatToStr(degrees);
    text.replace(',', '.');
    return text;
}

QByteArray AltitudeText(double metres) { return IntToStr(TruncToInt64(metres)); }

QByteArray TableTimeText(int hour, int minute) { return TwoDigits(hour) + TwoDigits(minute); }

QByteArrayList GpxHeaderLines() { return {"<gpx>", "<trk>", "<name>Morvanto</name>", "<trkseg>"}; }

QByteArrayList GpxPointLines(double latitude, double longitude, double altitude) {
    return {"<trkpt lat=\"" + PointCoordinateText(latitude) + "\" lon=\"" +
                PointCoordinateText(longitude) + "\">",
            "<ele>" + AltitudeText(altitude) + "</ele>", "</trkpt>"};
}

QByteArrayList GpxFooterLines() { return {"</trkseg>", "</trk>", "</gpx>"}; }

QByteArray TableLine(int hour, int minute, double latitude, double longitude, double altitude) {
    static constexpr char kGap[] = "   ";
    return TableTimeText(hour, minute) + kGap + PointCoordinateText(latitude) + kGap +
           PointCoordinateText(longitude) + kGap + AltitudeText(altitude);
}

bool EntryGivesPoint(const QByteArray& folderName, double east) {
    return folderName != "INIT" && east > 0.0;
}

}  // namespace gpscard
