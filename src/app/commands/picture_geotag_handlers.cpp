#include "app/Unit1.h"
#include "app/commands/picture_geotag.h"
#include "geo/geotag.h"
#include "geo/geotag_report.h"
#include "geo/local_time.h"

namespace gpscard {

QByteArray GeotagPictureBytes(TForm1& form, const QString& name, const QByteArray& picture) {
    TocEntry stored = form.State.CurrentEntry;
    stored.Hour = form.State.CurrentEntryStoredHour;
    // The same tags as gpscard-cli extract --geotag: the picture's own zone.
    GeotagResult result = GeotagJpegInZone(picture, stored, std::nullopt);
    for (const GeoProblem& problem : result.problems)
        form.Memo1.Add(GeotagProblemLine(name, problem));
    return result.tagged ? std::move(result.bytes) : picture;
}

}  // namespace gpscard
