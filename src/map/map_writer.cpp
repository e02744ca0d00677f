#include "map/map_writer.h"

#include <QDateTime>
#include <QDir>

#include "card/card_reader.h"
#include "card/source_end.h"
#include "geo/geo_text.h"
#include "geo/name_pattern.h"
#include "map/map_data.h"
#include "map/map_folder.h"
#include "pictures/picture_names.h"
#include "pictures/thumbnail.h"
#include "platform/core/platform_error.h"

namespace gpscard {

namespace {

struct CardEntries {
    MasterToc toc;
    std::vector<TocEntry> entries;
    std::vector<MapPicture> pictures;
};

// Every entry up to the first wholly past the end of the source, the
// pictures named as extract names them.
CardEntries ReadCard(SectorSource& source) {
    CardEntries card;
    card.toc = ReadMasterToc(source);
    EntryLoopEnd end(source);
    RunPictureNames names;
    for (int64_t n = 1; n <= card.toc.EntryCount && end.Reaches(n); ++n) {
        const TocEntry entry = ReadTocEntry(source, int32_t(n));
        // Past the end of the source: read as zeros, and the loop's last.
        if (!end.Reaches(n + 1)) break;
        card.entries.push_back(entry);
        if (IsPictureEntry(entry))
            card.pictures.push_back(MapPicture{
                int32_t(n), entry,
                names.Claim(ExpandNamePattern(kDefaultNamePattern, entry, n, std::nullopt)),
                false});
    }
    return card;
}

void Refuse(const QString& dir, const QStringList& taken) {
    if (taken.isEmpty()) return;
    throw PlatformError(
        QStringLiteral("Im Ordner %1 liegen schon Dateien der Karte (%2). Bitte einen leeren "
                       "Ordner wählen")
            .arg(QDir::toNativeSeparators(dir), QDir(dir).relativeFilePath(taken.front())));
}

void WriteOrFail(const QString& dir, const QString& relativePath, const QByteArray& bytes) {
    if (!WriteMapFile(dir, relativePath, bytes))
        throw PlatformError(QStringLiteral("Datei %1 kann nicht geschrieben werden")
                                .arg(QDir(dir).filePath(relativePath)));
}

}  // namespace

MapFolderWritten WriteMapFolder(SectorSource& source, const QString& dir,
                                const std::function<void(int done, int total)>& progress) {
    const QString leaflet = SystemLeafletDir();
    if (CheckLeaflet(leaflet))
        throw PlatformError(QStringLiteral(
            "Leaflet fehlt: bitte die Pakete libjs-leaflet und libjs-leaflet.markercluster "
            "installieren"));
    CardEntries card = ReadCard(source);
    QStringList paths = PageFiles();
    for (const MapPicture& p : card.pictures)
        paths << QStringLiteral("pictures/") + p.file << QStringLiteral("thumbs/") + p.file;
    Refuse(dir, TakenPaths(dir, paths));

    MapFolderWritten written;
    const int total = int(card.pictures.size());
    for (int i = 0; i < total; ++i) {
        MapPicture& p = card.pictures[size_t(i)];
        progress(i, total);
        PictureBytes picture;
        try {
            picture = ReadPictureBytes(source, p.entry);
        } catch (const PlatformError&) {
            // Sector numbers outside 32 bits: no picture to write.
            written.missing << EntryFileName(p.entry);
            p.file.clear();
            continue;
        }
        WriteOrFail(dir, QStringLiteral("pictures/") + p.file, picture.bytes);
        ++written.pictures;
        if (const std::optional<QByteArray> thumb = MakeThumbnail(picture.bytes)) {
            WriteOrFail(dir, QStringLiteral("thumbs/") + p.file, *thumb);
            p.thumb = true;
        } else {
            written.missing << EntryFileName(p.entry);
        }
    }
    progress(total, total);
    const QByteArray data = MapDataScript(
        card.pictures, card.entries, MapDataOptions{card.toc.VolumeLabel, OpenStreetMapTiles()});
    const QByteArray gpx =
        MapTrackGpx(card.entries, card.pictures, card.toc.VolumeLabel, QStringLiteral("gpscard"));
    const PageWritten page = WriteMapPage(dir, leaflet, data, gpx);
    if (page.error)
        throw PlatformError(
            QStringLiteral("Die Karte kann nicht geschrieben werden: %1").arg(*page.error));
    written.indexPath = QDir(dir).filePath(QStringLiteral("index.html"));
    return written;
}

}  // namespace gpscard
