/*
 * Formats the picture browser's time, position and transfer rate labels by joining number texts
 * with fixed wording into a QString.
 */
#include "pictures/picture_texts.h"

#include <QByteArray>

#include "platform/core/number_text.h"

namespace gpscard {

QString PictureTimeText(int hour, int minute, int second) {
    return QString::fromLatin1(TwoDigitsWhenSmall(hour) + ':' + TwoDigitsWhenSmall(minute) + ':' +
                               IntToStr(second));
}

QString PicturePositionText(double north, double east, double altitude) {
    // A position shows a point in every locale.
    const QString metres = IntText(TruncToInt64(altitude));
    return QString::fromLatin1(PointFloatToStr(north)) + QStringLiteral("°N,   ") +
           QString::fromLatin1(PointFloatToStr(east)) + QStringLiteral("°E,   ") + metres + u'm';
}

QString TransferRateText(double effectiveRate, double cardRate) {
    // TruncToInt64 throws for a rate that is NaN or infinite, as a division by a zero time gives,
    // so the caller has to pass finite rates.
    return QStringLiteral("Transferrate (effektiv): ") + IntText(TruncToInt64(effectiveRate)) +
           QStringLiteral(" kByte/s   Transferrate (Karte): ") + IntText(TruncToInt64(cardRate)) +
           QStringLiteral(" kByte/s");
}

}  // namespace gpscard
