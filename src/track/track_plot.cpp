#include "track/track_plot.h"

#include <QPainter>
#include <QPen>
#include <cmath>
#include <limits>

#include "platform/core/number_text.h"

namespace gpscard {
namespace {

double AxisScale(double max, double min, int pixels, bool& failed) {
    const double span = max - min;
    if (span > 0.0) return pixels / span;
    failed = true;
    return 0.0;
}

// Cuts toward zero; converting NaN or an out-of-range value to int is
// undefined, so those go to the start edge.
int32_t PlotOffset(double value, double min, double scale) {
    const double product = (value - min) * scale;
    constexpr double kLow = static_cast<double>(std::numeric_limits<int32_t>::min()) - 1.0;
    constexpr double kHigh = static_cast<double>(std::numeric_limits<int32_t>::max()) + 1.0;
    if (!(product > kLow && product < kHigh)) return 0;
    return static_cast<int32_t>(product);
}

// Row of a point; in 64 bits, as height - PlotY may not fit 32.
int64_t PlotRow(const TrackPoint& p, int height) { return int64_t{height} - p.PlotY; }

}  // namespace

PlotScales ComputePlotScales(const TrackBounds& bounds, int width, int height) {
    PlotScales scales;
    scales.scaleX = AxisScale(bounds.MaxLongitude, bounds.MinLongitude, width, scales.spanFailed);
    scales.scaleY = AxisScale(bounds.MaxLatitude, bounds.MinLatitude, height, scales.spanFailed);
    return scales;
}

void MapPlotPositions(TrackPoints& points, const TrackBounds& bounds, const PlotScales& scales) {
    for (int32_t i = 0; i < points.PointCount; ++i) {
        TrackPoint& p = points[i];
        p.PlotX = PlotOffset(p.Longitude, bounds.MinLongitude, scales.scaleX);
        p.PlotY = PlotOffset(p.Latitude, bounds.MinLatitude, scales.scaleY);
    }
}

QByteArray BoundLabelText(double bound) {
    // Doubles from 2^52 up are whole already, so cutting in floating point
    // matches a 64-bit integer cut wherever that exists, and NaN stays NaN.
    return FloatToStr(std::trunc(bound * 10000.0) / 10000.0);
}

QImage RenderTrackPlot(const TrackPoints& points, int width, int height) {
    if (width <= 0 || height <= 0) return QImage();
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(Qt::white);

    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setPen(QPen(Qt::black, 1, Qt::SolidLine));
    // The frame as four one-pixel strips on the outermost pixels: exact for
    // every size, also one or two pixels wide, where a stroked rectangle
    // would degenerate.
    painter.fillRect(QRect(0, 0, width, 1), Qt::black);
    painter.fillRect(QRect(0, height - 1, width, 1), Qt::black);
    painter.fillRect(QRect(0, 0, 1, height), Qt::black);
    painter.fillRect(QRect(width - 1, 0, 1, height), Qt::black);

    for (int32_t i = 1; i < points.PointCount; ++i) {
        const TrackPoint& from = points[i - 1];
        const TrackPoint& to = points[i];
        painter.drawLine(QLineF(from.PlotX, static_cast<double>(PlotRow(from, height)), to.PlotX,
                                static_cast<double>(PlotRow(to, height))));
    }
    return image;
}

double StartDistance(int width, int height) {
    const int64_t w = width;
    const int64_t h = height;
    return std::sqrt(static_cast<double>(w * w + h * h));
}

PickResult PickNearestPoint(const TrackPoints& points, int height, int x, int y,
                            double startDistance) {
    PickResult result;
    double best = startDistance;
    for (int32_t i = 0; i < points.PointCount; ++i) {
        const TrackPoint& p = points[i];
        // 64-bit differences and floating-point squares: exact for every
        // position a plot gives, and no far-off point can wrap round to look near.
        const auto dx = static_cast<double>(std::abs(int64_t{p.PlotX} - x));
        const auto dy = static_cast<double>(std::abs(PlotRow(p, height) - y));
        const double distance = std::sqrt(dx * dx + dy * dy);
        if (distance < best) {
            best = distance;
            result.found = true;
            result.index = i;
        }
    }
    return result;
}

}  // namespace gpscard
