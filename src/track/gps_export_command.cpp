#include "app/Unit1.h"

namespace gpscard {

// Placeholders until the track commands land.
void TForm1::Button7Click() {}
void TForm1::DrawTrackPlot() {}
void TForm1::Image2MouseDown(Qt::MouseButton, Qt::KeyboardModifiers, int, int) {}

}  // namespace gpscard
