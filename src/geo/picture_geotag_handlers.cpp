/*
 * Reads the picture file back, has GeotagJpeg make a tagged copy in memory from the form's current
 * entry, and writes that copy over the same name.
 */
#include <QFile>

#include "app/Unit1.h"
#include "geo/geotag.h"
#include "geo/geotag_report.h"
#include "geo/picture_geotag.h"
#include "platform/core/output_file.h"
#include "platform/core/platform_error.h"

namespace gpscard {

void GeotagPictureFile(TForm1& form, const QString& name) {
    QFile written(name);
    if (!written.open(QIODevice::ReadOnly)) throw FileOpenError(name);
    const QByteArray picture = written.readAll();
    written.close();

    // A copy, so that putting the stored hour back leaves the form's own entry as it is.
    TocEntry stored = form.State.CurrentEntry;
    stored.Hour = form.State.CurrentEntryStoredHour;
    const GeotagResult result = GeotagJpeg(picture, stored, QTimeZone::systemTimeZone());
    for (const GeoProblem& problem : result.problems)
        form.Memo1.Add(GeotagProblemLine(name, problem));
    if (!result.tagged) return;
    OutputFile file(name);
    if (!file.Write(result.bytes.constData(), size_t(result.bytes.size())) || !file.Close())
        throw FileWriteError(name);
}

}  // namespace gpscard
