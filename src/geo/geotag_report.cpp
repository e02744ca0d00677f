/*
 * Picks one German sentence by the problem's code, puts the picture's name before it and converts
 * the whole line to the ANSI code page last.
 */
#include "geo/geotag_report.h"

#include "platform/core/ansi.h"

namespace gpscard {

QByteArray GeotagProblemLine(const QString& pictureName, const GeoProblem& problem) {
    QString text;
    // Only the code is compared and problem.text is never read, so a new code needs a branch here
    // to get its own wording.
    if (problem.code == u"no_position")
        text = QStringLiteral("keine GPS-Position, ohne GPS-Daten geschrieben");
    else if (problem.code == u"not_jpeg")
        text = QStringLiteral("kein JPEG-Bild, ohne GPS-Daten geschrieben");
    else if (problem.code == u"bad_date")
        text = QStringLiteral("ungültiges Datum, ohne Datumsangaben geschrieben");
    else if (problem.code == u"bad_time")
        text = QStringLiteral("ungültige Uhrzeit, ohne Zeitangaben geschrieben");
    else if (problem.code == u"no_place_data")
        text = QStringLiteral("keine Ortsdaten, ohne Ortsnamen geschrieben");
    else
        text = QStringLiteral("GPS-Daten nicht schreibbar, unverändert geschrieben");
    return ToAnsi(pictureName + QStringLiteral(": ") + text);
}

}  // namespace gpscard
