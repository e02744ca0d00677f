#pragma once

#include <QByteArray>
#include <QImage>
#include <cstdint>

#include "track/track_points.h"

namespace gpscard {

// Pixels per degree of longitude (x) and latitude (y).
struct PlotScales {
    double scaleX = 0.0;
    double scaleY = 0.0;
    // True when either span (max - min) is not greater than 0, NaN included;
    // that axis then gets the scale 0 and the plot reports that it cannot be
    // made. The plot is drawn all the same.
    bool spanFailed = false;
};

// The plot's size over the track's spans.
PlotScales ComputePlotScales(const TrackBounds& bounds, int width, int height);

// Writes every point's PlotX and PlotY (PlotY counted upwards from the bottom
// edge): the offset from the minimum bound times the scale, cut toward zero.
// A product that is not a number or does not fit 32 bits gives 0, the start
// edge, as a failed span does.
void MapPlotPositions(TrackPoints& points, const TrackBounds& bounds, const PlotScales& scales);

// A bound label: the bound cut toward zero to four decimal places, in the
// general float format with the locale's separator (11.569999694824219 ->
// "11.5699", 360 -> "360"). NaN and the infinities read "NAN", "INF", "-INF".
QByteArray BoundLabelText(double bound);

// The plot picture: white, a one-pixel black border on its outermost pixels,
// and one black one-pixel line through the points in order, at column PlotX
// and row height - PlotY (row height lies just below the picture and is cut
// off); each segment covers both its end pixels. Fewer than two points draw
// no line. A size that is not positive gives a null image.
QImage RenderTrackPlot(const TrackPoints& points, int width, int height);

// The distance a pick starts from: the plot's diagonal, sqrt(w*w + h*h)
// (400 for 320 x 240). The squares are taken exactly, so no size overflows.
double StartDistance(int width, int height);

struct PickResult {
    bool found = false;
    int index = -1;  // the point's index in the track; its EntryNumber is the entry
};

// The point nearest to a press at (x, y), measured from its plot position
// (PlotX, height - PlotY) by integer dx and dy, with the root in floating
// point. Only a point strictly nearer than startDistance, and than every
// earlier point, wins; so of two at the same distance the earlier is picked.
// Nothing is found when no point is nearer than startDistance.
PickResult PickNearestPoint(const TrackPoints& points, int height, int x, int y,
                            double startDistance);

}  // namespace gpscard
