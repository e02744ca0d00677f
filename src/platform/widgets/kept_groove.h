#pragma once

class QWidget;

namespace gpscard {

// Qt's raster engine hands a tall gradient or a soft outline, such as the
// groove of a progress bar or a scroll bar, to its worker threads each time
// it is painted. Waking them costs more than the drawing, and on a busy
// machine the loop that moved the bar waits for them. The widget keeps its
// groove, drawn once for each size, state and palette, and copies it; what
// moves is drawn over it by the style as before.
void KeepGrooveOf(QWidget* widget);

}  // namespace gpscard
