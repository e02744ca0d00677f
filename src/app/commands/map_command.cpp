// "Karte erstellen": the card's pictures on a map, as a folder that opens
// in the user's browser.
#include <QDir>

#include "app/Unit1.h"
#include "geo/geo_text.h"
#include "map/map_destination.h"
#include "map/map_writer.h"
#include "platform/core/platform_error.h"

namespace gpscard {

namespace {

// The map's progress in the status line, its failures as the window's
// errors, in German.
class StatusBarReporter : public MapReporter {
public:
    StatusBarReporter(TStatusBar& status, const QString& dir) : status_(status), dir_(dir) {}

    // Every path throws a PlatformError, so control never goes back to the caller; Button12Click
    // catches it around the map's making and puts its message in the status line.
    [[noreturn]] void Fail(const MapFailure& failure) override {
        switch (failure.kind) {
            case MapFailure::Kind::NoLeaflet:
                throw PlatformError(QStringLiteral(
                    "Leaflet fehlt: bitte die Pakete libjs-leaflet und libjs-leaflet.markercluster "
                    "installieren"));
            case MapFailure::Kind::Taken:
                // Taken and Linked need at least one path in failure.taken; only the first is
                // named, relative to the map's folder. Both texts go in with one arg call, so a
                // "%2" within a folder name is not taken for a placeholder.
                throw PlatformError(
                    QStringLiteral("Im Ordner %1 liegen schon Dateien der Karte (%2). Bitte einen "
                                   "leeren Ordner wählen")
                        .arg(QDir::toNativeSeparators(dir_),
                             QDir(dir_).relativeFilePath(failure.taken.front())));
            case MapFailure::Kind::Linked:
                throw PlatformError(
                    QStringLiteral("Im Ordner %1 ist %2 ein Verweis auf einen anderen Ort. Bitte "
                                   "einen leeren Ordner wählen")
                        .arg(QDir::toNativeSeparators(dir_),
                             QDir(dir_).relativeFilePath(failure.taken.front())));
            case MapFailure::Kind::NoFolder:
                throw PlatformError(QStringLiteral("Ordner %1 kann nicht angelegt werden")
                                        .arg(QDir::toNativeSeparators(failure.detail)));
            case MapFailure::Kind::CannotWrite:
                throw PlatformError(
                    QStringLiteral("Datei %1 kann nicht geschrieben werden").arg(failure.detail));
            // Leaves the switch for the general message below, which also ends the function for a
            // kind that has no case.
            case MapFailure::Kind::PageFailed:
                break;
        }
        throw PlatformError(
            QStringLiteral("Die Karte kann nicht geschrieben werden: %1").arg(failure.detail));
    }
    void Progress(int done, int total) override {
        status_.SetSimpleText(
            QStringLiteral("Karte wird erstellt: Bild %1 von %2").arg(done).arg(total));
    }
    // Nothing to show per file: Button12Click takes its count and the missing names from the
    // MapWritten result once the map is done.
    void Written(const QString&) override {}
    void NoThumbnail(const MapPicture&, const QString&, NoThumb) override {}

private:
    TStatusBar& status_;
    QString dir_;
};

// The card's names of the pictures left out or without a thumbnail.
QStringList Missing(const MapWritten& written) {
    QStringList missing;
    for (const MapPicture& p : written.pictures)
        if (p.file.isEmpty() || !p.thumb) missing << EntryFileName(p.entry);
    return missing;
}

// Counts by file alone, whereas Missing also looks at the thumbnail. Of three pictures, one
// without a file and one with a file but no thumbnail, this gives 2 and Missing names 2: the
// second is in both.
int PicturesWritten(const MapWritten& written) {
    int count = 0;
    for (const MapPicture& p : written.pictures) count += p.file.isEmpty() ? 0 : 1;
    return count;
}

}  // namespace

void TForm1::Button12Click() {
    const std::optional<QString> chosen = Services().dialogs->GetExistingDirectory(
        this, QStringLiteral("Ordner für die Karte wählen"));
    if (!chosen) return;
    // The map gets a folder of its own inside the chosen one, so that its
    // files never mix with what the chosen folder holds.
    QString dir;
    // Declared outside the try because the closing message and the browser start need them after
    // it.
    MapWritten written;
    try {
        StatusBar1.SetSimpleText(QStringLiteral("Karte wird erstellt."));
        const MapCard card = WholeCard(Source());
        dir = FreeFolderPath(*chosen, MapFolderName(card));
        // mkdir also returns false when the folder already exists, so one that appears after the
        // free name was picked is refused rather than written into.
        if (!QDir().mkdir(dir))
            throw PlatformError(QStringLiteral("Ordner %1 kann nicht angelegt werden")
                                    .arg(QDir::toNativeSeparators(dir)));
        StatusBarReporter reporter(StatusBar1, dir);
        CopiedPictures pictures(Source(), reporter);
        written =
            WriteMap(dir, card, MapOptions{DefaultTiles(), QStringLiteral("gpscard"), {}, false},
                     pictures, reporter);
    } catch (const PlatformError& error) {
        // Replaces the last progress text, then passes the same error on to the caller.
        StatusBar1.SetSimpleText(QStringLiteral("Karte nicht erstellt: ") + error.message());
        throw;
    }
    // The path is filled in last, and later parts are joined with +, so a percent sign in a folder
    // or picture name stays as it is.
    QString text = QStringLiteral("Karte erstellt: %1 Bilder in %2")
                       .arg(PicturesWritten(written))
                       .arg(QDir::toNativeSeparators(dir));
    const QStringList missing = Missing(written);
    if (!missing.isEmpty())
        text += QStringLiteral("; ohne Vorschaubild: %1").arg(missing.join(QStringLiteral(", ")));
    QString why;
    if (Services().dialogs->OpenFile(written.indexPath, why)) {
        StatusBar1.SetSimpleText(text);
        return;
    }
    // The map is there all the same: the line says so, and why the browser
    // did not show it.
    StatusBar1.SetSimpleText(text + QStringLiteral(" - Browser nicht gestartet: ") + why);
    // Thrown outside the try above, so the status line keeps saying that the map was made.
    throw PlatformError(QStringLiteral("%1 kann nicht im Browser geöffnet werden: %2")
                            .arg(QDir::toNativeSeparators(written.indexPath), why));
}

}  // namespace gpscard
