#include "pictures/picture_texts.h"

#include <QByteArray>

#include "platform/core/number_text.h"

namespace gpscard {
namespace {

QString Decimal(int64_t value) { return QString::fromLatin1(IntToStr(value)); }

QString TwoDigitsWhenSmall(int value) {
    return value <= 9 ? QStringLiteral("0") + Decimal(value) : Decimal(value);
}

// A position shows a point in every locale.
QString PointDecimal(double value) {
    QByteArray text = FloatToStr(value);
    text.replace(',', '.');
    return QString::fromLatin1(text);
}

}  // namespace

QString PictureTimeText(int hour, int minute, int second) {
    return TwoDigitsWhenSmall(hour) + u':' + TwoDigitsWhenSmall(minute) + u':' + Decimal(second);
}

QString PicturePositionText(double north, double east, double altitude) {
    const QString metres = Decimal(TruncToInt64(altitude));
    return PointDecimal(north) + QStringLiteral("°N,   ") + PointDecimal(east) +
           QStringLiteral("°E,   ") + metres + u'm';
}

QString TransferRateText(double effectiveRate, double cardRate) {
    return QStringLiteral("Transferrate (effektiv): ") + Decimal(TruncToInt64(effectiveRate)) +
           QStringLiteral(" kByte/s   Transferrate (Karte): ") + Decimal(TruncToInt64(cardRate)) +
           QStringLiteral(" kByte/s");
}

}  // namespace gpscard
