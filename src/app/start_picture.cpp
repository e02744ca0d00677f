/*
 * Paints a simple landscape back to front with a single QPainter: background, dashed curve, dots,
 * then two lines of text. Positions and font sizes follow from width and height, while line width
 * and dot radius are fixed pixels.
 */
#include "app/start_picture.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

namespace gpscard {

QImage MakeStartPicture(int width, int height) {
    // A new QImage has uninitialised pixels; the fillRect below covers them all.
    QImage image(width, height, QImage::Format_RGB32);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);

    QLinearGradient sky(0, 0, 0, height);
    sky.setColorAt(0.0, QColor(70, 120, 190));
    sky.setColorAt(0.65, QColor(170, 205, 235));
    // This stop nearly coincides with the one before, which gives a sharp horizon instead of a
    // blend: at height 480 it lies near y = 312.
    sky.setColorAt(0.651, QColor(90, 140, 80));
    sky.setColorAt(1.0, QColor(50, 95, 45));
    painter.fillRect(image.rect(), sky);

    // A dashed track over the hills, with a few picture marks on it.
    QPainterPath track;
    track.moveTo(width * 0.08, height * 0.85);
    track.cubicTo(width * 0.3, height * 0.55, width * 0.55, height * 0.98, width * 0.92,
                  height * 0.72);
    QPen pen(QColor(250, 235, 120), 4, Qt::DashLine, Qt::RoundCap);
    painter.setPen(pen);
    painter.drawPath(track);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(220, 60, 50));
    for (qreal t : {0.0, 0.3, 0.62, 1.0}) painter.drawEllipse(track.pointAtPercent(t), 7, 7);

    QFont font = painter.font();
    font.setPixelSize(height / 8);
    font.setBold(true);
    painter.setFont(font);
    painter.setPen(QColor(255, 255, 255));
    painter.drawText(QRect(0, height / 6, width, height / 4), Qt::AlignCenter,
                     QStringLiteral("gpscard"));
    font.setPixelSize(height / 24);
    font.setBold(false);
    painter.setFont(font);
    // Starts where the title's box ends, for height 480 at 80 + 120 = 200.
    painter.drawText(QRect(0, height / 6 + height / 4, width, height / 10), Qt::AlignCenter,
                     QStringLiteral("GPS-Bildkarte lesen"));
    return image;
}

}  // namespace gpscard
