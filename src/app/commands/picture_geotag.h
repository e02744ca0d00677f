#pragma once

#include <QByteArray>
#include <QString>

namespace gpscard {

class TForm1;

// "GPS-Daten in Bilder schreiben": the picture of the entry just read, to be
// written as `name`, with that entry's GPS tags (its time as the card stores
// it, local time in the system's zone). A picture that can't take them gets
// a line in Memo1 and comes back as it is.
QByteArray GeotagPictureBytes(TForm1& form, const QString& name, const QByteArray& picture);

}  // namespace gpscard
