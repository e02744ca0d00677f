#include "app/Unit1.h"
#include "app/commands/picture_geotag.h"
#include "geo/geotag.h"
#include "geo/geotag_report.h"

namespace gpscard {

QByteArray GeotagPictureBytes(TForm1& form, const QString& name, const QByteArray& picture) {
    TocEntry stored = form.State.CurrentEntry;
    stored.Hour = form.State.CurrentEntryStoredHour;
    GeotagResult result = GeotagJpeg(picture, stored, QTimeZone::systemTimeZone());
    for (const GeoProblem& problem : result.problems)
        form.Memo1.Add(GeotagProblemLine(name, problem));
    return result.tagged ? std::move(result.bytes) : picture;
}

}  // namespace gpscard
