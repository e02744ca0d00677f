// The track plot in Image2 and the pick of a point on it.
#include "app/Unit1.h"
#include "platform/core/number_text.h"
#include "track/track_plot.h"

namespace gpscard {
namespace {

QString LabelText(double bound) { return QString::fromLatin1(BoundLabelText(bound)); }

}  // namespace

void TForm1::DrawTrackPlot() {
    const int width = Image2.Width();
    const int height = Image2.Height();
    const TrackBounds& bounds = State.TrackBounds;

    const PlotScales scales = ComputePlotScales(bounds, width, height);
    if (scales.spanFailed)
        StatusBar1.SetSimpleText(QStringLiteral("Grafik kann nicht erstellt werden"));
    State.PlotScaleX = scales.scaleX;
    State.PlotScaleY = scales.scaleY;

    // Drawn with a scale of 0 too: that axis then puts every point on its start edge.
    MapPlotPositions(State.TrackPoints, bounds, scales);
    Image2.SetPicture(RenderTrackPlot(State.TrackPoints, width, height));

    Label16.SetCaption(LabelText(bounds.MaxLongitude));
    Label15.SetCaption(LabelText(bounds.MinLongitude));
    Label17.SetCaption(LabelText(bounds.MaxLatitude));
    Label18.SetCaption(LabelText(bounds.MinLatitude));
    Image2.SetVisible(true);
}

void TForm1::Image2MouseDown(Qt::MouseButton, Qt::KeyboardModifiers, int X, int Y) {
    // The extraction that the browser starts below then works on the one
    // entry in Edit6 and Edit7, not on all.
    CheckBox1.SetChecked(false);
    StatusBar1.SetSimpleText(QStringLiteral("Koordinatenauswahl."));

    const int height = Image2.Height();
    const PickResult pick =
        PickNearestPoint(State.TrackPoints, height, X, Y, StartDistance(Image2.Width(), height));
    if (pick.found) {
        State.SelectedEntry = State.TrackPoints[pick.index].EntryNumber;
        // The point's place in the track, not its entry number.
        Label19.SetCaption(QStringLiteral("GPS-Punkt: ") + IntText(pick.index));
    }

    // Each runs its handler, nested, only when it really changes.
    CheckBox3.SetChecked(true);
    TrackBar1.SetPosition(State.SelectedEntry);
    // Last, so they hold the pick whatever the browser wrote into them.
    Edit6.SetText(IntText(State.SelectedEntry));
    Edit7.SetText(IntText(State.SelectedEntry));
}

}  // namespace gpscard
