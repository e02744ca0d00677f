#pragma once

#include <QString>

namespace gpscard {

class TForm1;

// "GPS-Daten in Bilder schreiben": puts the GPS tags of the entry just read
// (its time as the card stores it, local time in the system's zone) into
// the picture file just written. A picture left without them gets a line in
// Memo1 and keeps its bytes.
void GeotagPictureFile(TForm1& form, const QString& name);

}  // namespace gpscard
