// map: a folder with a page that shows the pictures on a map, opened from
// the file system.
#include <QDir>
#include <QFile>

#include "cli/card_source.h"
#include "cli/commands.h"
#include "cli/entry_loop.h"
#include "cli/exit_codes.h"
#include "cli/geotag_step.h"
#include "cli/options.h"
#include "cli/picture_naming.h"
#include "documents/track_documents.h"
#include "map/map_data.h"
#include "map/map_folder.h"
#include "pictures/picture_names.h"
#include "pictures/thumbnail.h"

#ifndef GPSCARD_VERSION
#define GPSCARD_VERSION "unknown"
#endif

namespace gpscard::cli {
namespace {

const QString kPictures = QStringLiteral("pictures/");
const QString kThumbs = QStringLiteral("thumbs/");

const OptionSpec kTiles{QStringLiteral("tiles"),
                        {},
                        QStringLiteral("URL|none"),
                        QStringLiteral("the map's background: a tile URL template, or none")};

// --tiles: OpenStreetMap unless told; "none" for plain ground; otherwise a
// URL template that names the tile by {z}, {x} and {y}.
std::optional<TileSource> TilesOf(const CommandContext& context) {
    if (!context.line.Has(kTiles)) return OpenStreetMapTiles();
    const QString value = context.line.Value(kTiles);
    if (value == QLatin1String("none")) return std::nullopt;
    for (const char* part : {"{z}", "{x}", "{y}"})
        if (!value.contains(QLatin1String(part)))
            context.messages.FailUsage(
                QStringLiteral("--tiles takes \"none\" or a URL template with {z}, {x} and {y}"),
                QStringLiteral("map"));
    return TileSource{value, false};
}

// The entries of the range, and the picture entries named as extract names
// them in the same range.
struct ReadCard {
    std::vector<TocEntry> entries;
    std::vector<MapPicture> pictures;
    LoopEnd end;
};
ReadCard ReadEntries(OpenedCard& card, const LoopRange& range, CommandContext& context,
                     const QString& picturesDir, const std::optional<QTimeZone>& zone) {
    ReadCard read;
    RunPictureNames names(FolderFoldsCase(picturesDir, true));
    ClaimNamesBefore(card, range.first, kDefaultNamePattern, zone, names);
    read.end = ForEachEntry(
        card, range, context, QStringLiteral("read"),
        [&](int32_t n, const TocEntry& entry, bool pastEnd, bool) {
            if (pastEnd) return;
            read.entries.push_back(entry);
            if (!IsPictureEntry(entry)) return;
            read.pictures.push_back(MapPicture{
                n, entry, names.Claim(ExpandNamePattern(kDefaultNamePattern, entry, n, zone)),
                false});
        });
    return read;
}

// Runs extract into DIR/pictures with the options of this run that it takes.
int ExtractInto(CommandContext& context, const QString& dir) {
    ParsedLine line = context.line;
    line.command = QStringLiteral("extract");
    line.values.erase(kTiles.longName);
    line.values[QStringLiteral("dir")] = QDir(dir).filePath(QStringLiteral("pictures"));
    CommandContext extract{line, context.messages, context.progress, context.out};
    return ExtractCommand().run(extract);
}

// Makes the thumbnails of the pictures extract wrote; gives the problems.
int WriteThumbnails(std::vector<MapPicture>& pictures, const QString& dir,
                    CommandContext& context) {
    int problems = 0;
    for (MapPicture& p : pictures) {
        QFile file(QDir(dir).filePath(kPictures + p.file));
        if (!file.open(QIODevice::ReadOnly)) {
            p.file.clear();
            continue;
        }
        const std::optional<QByteArray> thumb = MakeThumbnail(file.readAll());
        const QString what = QStringLiteral("entry %1").arg(p.number);
        if (!thumb) {
            context.messages.Say(
                QStringLiteral("%1: no_thumbnail: %2 can't be decoded").arg(what, file.fileName()));
            ++problems;
            continue;
        }
        if (!WriteMapFile(dir, kThumbs + p.file, *thumb)) {
            context.messages.Say(
                QStringLiteral("cannot write %1").arg(QDir(dir).filePath(kThumbs + p.file)));
            return -1;
        }
        p.thumb = true;
        context.out.Line(QDir(dir).filePath(kThumbs + p.file).toUtf8());
    }
    return problems;
}

// Tells the first file that stands in the way, and how many more do.
void RefuseTaken(const QStringList& taken, CommandContext& context) {
    if (taken.isEmpty()) return;
    QString text = QStringLiteral("not_written: %1 exists").arg(taken.front());
    if (taken.size() > 1) text += QStringLiteral(" (and %1 more)").arg(taken.size() - 1);
    context.messages.Fail(text + QStringLiteral("; --force replaces them; nothing written"));
}

int RunMap(CommandContext& context) {
    const ParsedLine& line = context.line;
    const QString dir = line.Value(opt::kDir);
    if (dir.isEmpty())
        context.messages.FailUsage(QStringLiteral("map needs -C DIR, the folder to write"),
                                   QStringLiteral("map"));
    const std::optional<TileSource> tiles = TilesOf(context);
    const GeotagSettings geo = GeotagSettingsOf(context);
    const QString leaflet = SystemLeafletDir();
    if (const std::optional<QString> missing = CheckLeaflet(leaflet))
        context.messages.FailPlain(*missing);
    const std::unique_ptr<OpenedCard> card = OpenCard(context);
    const LoopRange range = EntryRangeOf(context, card->toc);
    const bool force = line.Has(opt::kForce);
    if (!force) RefuseTaken(TakenPaths(dir, PageFiles()), context);
    const QString picturesDir = QDir(dir).filePath(QStringLiteral("pictures"));
    if (!QDir().mkpath(picturesDir))
        context.messages.FailPlain(QStringLiteral("cannot make the folder %1").arg(picturesDir));
    ReadCard read = ReadEntries(*card, range, context, picturesDir, geo.zone);
    QStringList paths;
    for (const MapPicture& p : read.pictures) paths << kPictures + p.file << kThumbs + p.file;
    if (!force) RefuseTaken(TakenPaths(dir, paths), context);

    const int extracted = ExtractInto(context, dir);
    const int thumbProblems = WriteThumbnails(read.pictures, dir, context);
    const QByteArray data =
        MapDataScript(read.pictures, read.entries, MapDataOptions{card->toc.VolumeLabel, tiles});
    const PageWritten page =
        WriteMapPage(dir, leaflet, data,
                     MapTrackGpx(read.entries, read.pictures, card->toc.VolumeLabel,
                                 QStringLiteral("gpscard-cli " GPSCARD_VERSION)));
    if (page.error) context.messages.Fail(*page.error);
    for (const QString& path : page.paths) context.out.Line(path.toUtf8());
    const bool problems = extracted == kExitProblems || thumbProblems > 0 ||
                          LoopHadProblems(context.messages, read.end, *card);
    return problems ? kExitProblems : kExitDone;
}

}  // namespace

Command MapCommand() {
    const std::vector<OptionSpec> options{
        opt::kDir.WithHelp(QStringLiteral("write the map into DIR (made when missing)")),
        opt::kRange,
        kTiles,
        opt::kForce.WithHelp(QStringLiteral("replace existing files")),
        opt::kGeotag,
        opt::kSidecar,
        opt::kTz};
    return Command{
        QStringLiteral("map"),
        QStringLiteral("a folder with a page showing the pictures on a map"),
        QStringLiteral("-C DIR"),
        QStringLiteral("SOURCE"),
        QStringLiteral(
            "Writes a folder to open in a web browser, from the file system, without a\n"
            "server: DIR/index.html shows the track and a marker per picture with a\n"
            "position on a map, the pictures in a list, a picture's thumbnail, time, height\n"
            "and position, a height profile and the track's length and ascent. Beside it:\n"
            "pictures/ (as extract writes them, with --geotag tagged as extract --geotag\n"
            "tags them), thumbs/ (long edge 320 pixels), data.js, track.gpx (as gpx writes\n"
            "it), page/ and leaflet/ (copied from the system's libjs-leaflet and\n"
            "libjs-leaflet.markercluster). Prints the path of each file written,\n"
            "index.html last.\n"
            "The background is OpenStreetMap's standard map, loaded from its tile server\n"
            "while the page is open (with its attribution); --tiles URL takes tiles from\n"
            "another server (https://host/{z}/{x}/{y}.png); --tiles none, or a page that\n"
            "can load no tile, shows plain ground with a scale bar.\n"
            "Nothing in DIR is replaced without --force: if any file the map would write\n"
            "exists, nothing is written."),
        options,
        SourceUse::Required,
        RunMap,
    };
}

}  // namespace gpscard::cli
