#include "app/Unit1.h"
#include "app/commands/picture_geotag.h"
#include "geo/geotag.h"
#include "geo/geotag_report.h"
#include "geo/local_time.h"
#include "geo/place_tags.h"

#include <atomic>

namespace gpscard {

QByteArray GeotagPictureBytes(TForm1& form, const QString& name, const QByteArray& picture) {
    TocEntry stored = form.State.CurrentEntry;
    stored.Hour = form.State.CurrentEntryStoredHour;
    // The same tags as gpscard-cli extract --geotag: the picture's own zone.
    GeotagResult result = GeotagJpegInZone(picture, stored, std::nullopt);
    for (const GeoProblem& problem : result.problems)
        form.Memo1.Add(GeotagProblemLine(name, problem));
    if (!result.tagged) return picture;
    // Beside the GPS data, where the picture was taken, in German where the
    // data has German names; a missing place file is told once.
    PlaceSettings places;
    places.names = PlaceMap::Names::kGerman;
    const PicturePlace place = PlaceOfPicture(stored, places);
    static std::atomic<bool> told = false;
    if (place.problem && !told.exchange(true))
        form.Memo1.Add(GeotagProblemLine(name, *place.problem));
    if (std::optional<QByteArray> named = WritePlaceTags(result.bytes, place.names, false))
        return std::move(*named);
    return std::move(result.bytes);
}

}  // namespace gpscard
