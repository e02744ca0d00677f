// "Karte erstellen": the card's pictures on a map, as a folder that opens
// in the user's browser.
#include <QDir>

#include "app/Unit1.h"
#include "map/map_writer.h"
#include "platform/core/platform_error.h"

namespace gpscard {

void TForm1::Button12Click() {
    const std::optional<QString> dir = Services().dialogs->GetExistingDirectory(
        this, QStringLiteral("Ordner für die Karte wählen"));
    if (!dir) return;
    MapFolderWritten written;
    try {
        StatusBar1.SetSimpleText(QStringLiteral("Karte wird erstellt."));
        written = WriteMapFolder(Source(), *dir, [this](int done, int total) {
            StatusBar1.SetSimpleText(
                QStringLiteral("Karte wird erstellt: Bild %1 von %2").arg(done).arg(total));
        });
        if (!Services().dialogs->OpenFile(written.indexPath))
            throw PlatformError(QStringLiteral("%1 kann nicht im Browser geöffnet werden")
                                    .arg(QDir::toNativeSeparators(written.indexPath)));
    } catch (const PlatformError& error) {
        StatusBar1.SetSimpleText(QStringLiteral("Karte nicht erstellt: ") + error.message());
        throw;
    }
    QString text = QStringLiteral("Karte erstellt: %1 Bilder in %2")
                       .arg(written.pictures)
                       .arg(QDir::toNativeSeparators(*dir));
    if (!written.missing.isEmpty())
        text += QStringLiteral("; ohne Vorschaubild: %1")
                    .arg(written.missing.join(QStringLiteral(", ")));
    StatusBar1.SetSimpleText(text);
}

}  // namespace gpscard
