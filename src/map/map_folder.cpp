/*
 * Lays out a map's folder on the disk: it names the files and folders a map consists of, finds
 * what is in their way, and writes them. PageFiles and MapFolders give the relative paths that
 * TakenPaths, LinkedMapFolders and MakeMapFolders can be asked about before anything is written.
 * WriteMapPage then copies Leaflet and adds the data, the track and the page itself, stopping at
 * the first failure. Failures come back as values, an errno or a text, and not as exceptions.
 */
#include "map/map_folder.h"

#include <sys/stat.h>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <cerrno>
#include <cstring>

#include "documents/track_documents.h"
#include "map/page_assets.h"
#include "platform/core/folders.h"
#include "platform/core/output_file.h"
#include "platform/core/platform_error.h"

namespace gpscard {

namespace {

// The files of Leaflet and its plugin the page loads, as the packages lay
// them out, and as they stand in leaflet/.
const QStringList& LeafletFiles() {
    // Each path serves twice, below the source folder and below leaflet/. The images stay in
    // images/ because Leaflet's style sheet refers to them by that relative path. A file in a new
    // subfolder needs that folder in MapFolders as well.
    static const QStringList files{
        QStringLiteral("leaflet.js"),
        QStringLiteral("leaflet.css"),
        QStringLiteral("images/layers.png"),
        QStringLiteral("images/layers-2x.png"),
        QStringLiteral("images/marker-icon.png"),
        QStringLiteral("images/marker-icon-2x.png"),
        QStringLiteral("images/marker-shadow.png"),
        QStringLiteral("leaflet.markercluster.js"),
        QStringLiteral("MarkerCluster.css"),
        QStringLiteral("MarkerCluster.Default.css"),
    };
    return files;
}

const QString kLeafletFolder = QStringLiteral("leaflet/");

}  // namespace

QString SystemLeafletDir() {
    // A variable that is set but empty counts as unset.
    const QByteArray custom = qgetenv("GPSCARD_LEAFLET_DIR");
    return custom.isEmpty() ? QStringLiteral("/usr/share/javascript/leaflet")
                            : QFile::decodeName(custom);
}

// Has to name the same files as WriteMapPage writes; one missing here would escape a check made
// with this list.
QStringList PageFiles() {
    QStringList files{QStringLiteral("data.js"), QStringLiteral("track.gpx")};
    for (const PageAsset& asset : PageAssets()) files << QString::fromLatin1(asset.path);
    for (const QString& file : LeafletFiles()) files << kLeafletFolder + file;
    return files;
}

QStringList TakenPaths(const QString& dir, const QStringList& relativePaths) {
    QStringList taken;
    for (const QString& path : relativePaths) {
        const QString full = QDir(dir).filePath(path);
        struct stat info {};
        // lstat doesn't follow links, so a link whose target is gone still counts as taken.
        if (::lstat(QFile::encodeName(full).constData(), &info) == 0) taken << full;
    }
    return taken;
}

const QStringList& MapFolders() {
    // Parents stand before their children: LinkedMapFolders relies on having seen "leaflet" before
    // "leaflet/images".
    static const QStringList folders{QStringLiteral("pictures"), QStringLiteral("thumbs"),
                                     QStringLiteral("leaflet"), QStringLiteral("leaflet/images")};
    return folders;
}

namespace {

bool IsLink(const QString& path) {
    struct stat info {};
    return ::lstat(QFile::encodeName(path).constData(), &info) == 0 && S_ISLNK(info.st_mode);
}

}  // namespace

QStringList LinkedMapFolders(const QString& dir) {
    QStringList links;
    for (const QString& folder : MapFolders()) {
        // What lies below a link already found isn't reported again. If "leaflet" is a link,
        // "leaflet/images" starts with "leaflet/" and is passed over, since it belongs to the
        // link's target. The added slash keeps a mere common beginning of two names from matching.
        const bool inLink = std::any_of(links.begin(), links.end(), [&](const QString& link) {
            return folder.startsWith(QDir(dir).relativeFilePath(link) + u'/');
        });
        const QString path = QDir(dir).filePath(folder);
        if (!inLink && IsLink(path)) links << path;
    }
    return links;
}

int MakeMapFolders(const QString& dir, const QStringList& folders, QString* failed) {
    for (const QString& folder : folders) {
        // Stops at the first folder that can't be made; those made before it stay.
        if (const int error = MakeFoldersBelow(dir, folder, true)) {
            if (failed) *failed = QDir(dir).filePath(folder);
            return error;
        }
    }
    return 0;
}

// Reports the first missing file only. isFile follows links, so a package may supply its files as
// links.
std::optional<QString> CheckLeaflet(const QString& leafletDir) {
    for (const QString& file : LeafletFiles())
        if (!QFileInfo(QDir(leafletDir).filePath(file)).isFile())
            return QStringLiteral(
                       "%1 is missing (the packages libjs-leaflet and "
                       "libjs-leaflet.markercluster hold it)")
                .arg(QDir(leafletDir).filePath(file));
    return std::nullopt;
}

bool WriteMapFile(const QString& dir, const QString& relativePath, const QByteArray& bytes) {
    const QString path = QDir(dir).filePath(relativePath);
    if (!QDir().mkpath(QFileInfo(path).path())) return false;
    int error = 0;
    try {
        OutputFile file(path);
        if (file.Write(bytes.constData(), size_t(bytes.size())) && file.Close()) return true;
        error = errno;
    } catch (const PlatformError&) {
        error = errno;
    }
    // Told by the caller: the file dropped on the way out must not change it.
    errno = error;
    return false;
}

QString WriteFailureText(const QString& path, int error) {
    return error != 0 ? QStringLiteral("cannot write %1: %2")
                            .arg(path, QString::fromLocal8Bit(std::strerror(error)))
                      : QStringLiteral("cannot write %1 (disk full?)").arg(path);
}

QByteArray MapTrackGpx(const std::vector<TocEntry>& entries,
                       const std::vector<MapPicture>& pictures, const QByteArray& volumeLabel,
                       const QString& creator, const PlaceSettings& places) {
    // Pictures are paired with entries by order alone, so `pictures` must follow the order of the
    // picture entries. For picture, track point, picture, the first entry gets pictures[0] and the
    // third pictures[1]. Picture entries beyond the end of the list keep an empty file name.
    // `next` starts at 0 in each call, so a repeated pass pairs them the same way.
    const TrackEntries visitEntries = [&](EntryPass, const EntryVisitor& visit) {
        size_t next = 0;
        for (const TocEntry& entry : entries) {
            TrackEntry t{entry, {}};
            if (IsPictureEntry(entry) && next < pictures.size())
                t.pictureFile = pictures[next++].file;
            visit(t);
        }
        return true;
    };
    TrackDocumentOptions options{volumeLabel, creator, QDateTime::currentDateTimeUtc(),
                                 QStringLiteral("pictures")};
    options.places = places;
    QByteArray gpx;
    DocumentOut out([&gpx](const char* data, size_t size) {
        gpx.append(data, qsizetype(size));
        return true;
    });
    WriteGpx(visitEntries, options, out);
    out.Finish();
    return gpx;
}

PageWritten WriteMapPage(const QString& dir, const QString& leafletDir,
                         const QByteArray& dataScript, const QByteArray& gpx) {
    PageWritten result;
    const auto write = [&](const QString& relativePath, const QByteArray& bytes) {
        // Once a write has failed, the later calls do nothing. This keeps index.html from being
        // written after a failure, and `paths` then lists just the files that were completed.
        if (result.error) return;
        if (WriteMapFile(dir, relativePath, bytes))
            result.paths << QDir(dir).filePath(relativePath);
        else
            result.error = WriteFailureText(QDir(dir).filePath(relativePath), errno);
    };
    for (const QString& file : LeafletFiles()) {
        QFile source(QDir(leafletDir).filePath(file));
        if (!source.open(QIODevice::ReadOnly)) {
            // Returns before data.js and the page are begun; `paths` still names the Leaflet files
            // already copied.
            result.error =
                QStringLiteral("cannot read %1: %2").arg(source.fileName(), source.errorString());
            return result;
        }
        write(kLeafletFolder + file, source.readAll());
    }
    write(QStringLiteral("data.js"), dataScript);
    write(QStringLiteral("track.gpx"), gpx);
    // index.html last: a folder that has it has everything it loads.
    for (const PageAsset& asset : PageAssets())
        if (QLatin1String(asset.path) != QLatin1String("index.html"))
            write(QString::fromLatin1(asset.path), asset.bytes);
    for (const PageAsset& asset : PageAssets())
        if (QLatin1String(asset.path) == QLatin1String("index.html"))
            write(QString::fromLatin1(asset.path), asset.bytes);
    return result;
}

}  // namespace gpscard
