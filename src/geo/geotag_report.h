#pragma once

#include <QByteArray>
#include <QString>

#include "geo/geotag.h"

namespace gpscard {

// The report line of the window for a picture that came out without (some
// of) its GPS data, in the window's language and code page.
QByteArray GeotagProblemLine(const QString& pictureName, const GeoProblem& problem);

}  // namespace gpscard
