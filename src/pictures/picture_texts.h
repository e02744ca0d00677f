#pragma once

#include <QString>
#include <cstdint>

namespace gpscard {

// The time label of the picture browser: hour and minute with a leading "0"
// when 9 or less, the second never: 08:30:45, 14:05:7.
QString PictureTimeText(int hour, int minute, int second);

// The position label: north and east in the general format with every ","
// turned into ".", the altitude cut toward zero:
// "48.137154°N,   11.576124°E,   519m". An altitude that can't be cut to a
// whole number raises the floating-point error.
QString PicturePositionText(double north, double east, double altitude);

// "Transferrate (effektiv): E kByte/s   Transferrate (Karte): C kByte/s",
// both rates cut toward zero.
QString TransferRateText(double effectiveRate, double cardRate);

}  // namespace gpscard
