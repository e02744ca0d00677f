// map: a folder with a page that shows the pictures on a map, opened from
// the file system.
#include <QUrl>
#include <cstring>

#include "cli/card_source.h"
#include "cli/commands.h"
#include "cli/entry_loop.h"
#include "cli/exit_codes.h"
#include "cli/extracted_pictures.h"
#include "cli/geotag_step.h"
#include "cli/options.h"
#include "cli/version.h"
#include "map/map_destination.h"
#include "map/map_folder.h"
#include "map/map_writer.h"

namespace gpscard::cli {
namespace {

// Looked up in TilesOf and listed in MapCommand through this one object. The option may be given
// several times, so it is read with Values and not with Value.
const OptionSpec kTiles{
    QStringLiteral("tiles"),
    {},
    QStringLiteral("URL|none"),
    QStringLiteral("a background: a tile URL template and its attribution; again for more")};

// --tiles: OpenStreetMap and OpenTopoMap unless told; "none" for plain
// ground; otherwise each a URL template that names the tile by {z}, {x}
// and {y}, then (after a blank) the attribution its server asks for.
std::vector<TileSource> TilesOf(const CommandContext& context) {
    // The order of these tests matters: no --tiles gives the default maps, a lone "none" gives an
    // empty list. "none" beside a template reaches the loop below, where it has no host and is
    // refused.
    const QStringList values = context.line.Values(kTiles);
    if (values.isEmpty()) return DefaultTiles();
    if (values == QStringList{QStringLiteral("none")}) return {};
    std::vector<TileSource> tiles;
    for (const QString& value : values) {
        const QString url = value.section(u' ', 0, 0);
        const QUrl parsed(url);
        // QUrl also accepts a relative path or a bare word as valid, so the host is tested as
        // well. The three placeholders may stand in any order and anywhere in the URL.
        bool complete = parsed.isValid() && !parsed.host().isEmpty();
        for (const char* part : {"{z}", "{x}", "{y}"})
            complete &= url.contains(QLatin1String(part));
        // FailUsage throws, so the first unusable value ends the command. RunMap calls this before
        // it opens the card or looks at the folder.
        if (!complete)
            context.messages.FailUsage(
                QStringLiteral("--tiles takes \"none\" or a URL template with {z}, {x} and {y}, "
                               "then its attribution; got '%1'")
                    .arg(value),
                QStringLiteral("map"));
        // The attribution is everything after the first blank, inner blanks included; without a
        // blank in the value it is empty.
        tiles.push_back(TileSource{url, false, parsed.host(), value.section(u' ', 1).trimmed()});
    }
    return tiles;
}

// The map's progress on the progress line, its problems on stderr, the
// files written on stdout.
class CliMapReporter : public MapReporter {
public:
    // Keeps a reference, so the context must outlive the reporter.
    explicit CliMapReporter(CommandContext& context) : context_(context) {}

    // Must never return. Each case ends in a Messages call that throws CommandExit, which is why
    // the cases need no break; only PageFailed leaves the switch, for the plain report at the end.
    // FailPlain is used where the trouble lies outside the card, so its source isn't put before
    // the text.
    [[noreturn]] void Fail(const MapFailure& failure) override {
        const Messages& messages = context_.messages;
        switch (failure.kind) {
            case MapFailure::Kind::NoLeaflet:
                messages.FailPlain(failure.detail);
            case MapFailure::Kind::Taken: {
                // The first file that stands in the way, and how many more do.
                QString text = QStringLiteral("not_written: %1 exists").arg(failure.taken.front());
                // With three files in the way the text is "not_written: A exists (and 2 more);
                // --force replaces them; nothing written". The list must hold at least one path,
                // since front() is taken without a test.
                if (failure.taken.size() > 1)
                    text += QStringLiteral(" (and %1 more)").arg(failure.taken.size() - 1);
                messages.Fail(text + QStringLiteral("; --force replaces them; nothing written"));
            }
            case MapFailure::Kind::Linked:
                messages.Fail(QStringLiteral("not_written: %1 is a link, which the map never "
                                             "writes through; --force puts a folder in its "
                                             "place; nothing written")
                                  .arg(failure.taken.join(QStringLiteral(", "))));
            case MapFailure::Kind::NoFolder:
                // An error of 0 means there is no system reason to give; the text then ends after
                // the folder's name.
                messages.FailPlain(
                    QStringLiteral("cannot make the folder %1%2")
                        .arg(failure.detail, failure.error ? QStringLiteral(": ") +
                                                                 QString::fromLocal8Bit(
                                                                     std::strerror(failure.error))
                                                           : QString()));
            case MapFailure::Kind::CannotWrite:
                messages.Fail(WriteFailureText(failure.detail, failure.error));
            case MapFailure::Kind::PageFailed:
                break;
        }
        // Reached for PageFailed, whose detail is the whole message.
        messages.Fail(failure.detail);
    }
    // The call with done equal to total takes the line away instead of drawing 100%, so that later
    // messages start on an empty line. A total of 0 clears it at once.
    void Progress(int done, int total) override {
        if (done < total)
            context_.progress.Update(QStringLiteral("map"), done, total,
                                     QStringLiteral("pictures"));
        else
            context_.progress.Clear();
    }
    // The path isn't needed here; RunMap uses the count in its summary.
    void Written(const QString&) override { ++files_; }
    // A picture without a thumbnail doesn't stop the map. It is told on stderr with its entry
    // number and counted, and the count alone makes RunMap return kExitProblems.
    void NoThumbnail(const MapPicture& picture, const QString& picturePath, NoThumb why) override {
        if (why == NoThumb::TooLarge)
            context_.messages.Say(QStringLiteral("entry %1: too_large: %2 holds more than the %3 "
                                                 "MiB a thumbnail is made from; no thumbnail")
                                      .arg(picture.number)
                                      .arg(picturePath)
                                      .arg(kMaxHeldPicture >> 20));
        else
            context_.messages.Say(QStringLiteral("entry %1: no_thumbnail: %2 can't be decoded")
                                      .arg(picture.number)
                                      .arg(picturePath));
        ++problems_;
    }
    int Problems() const { return problems_; }
    int Files() const { return files_; }

private:
    CommandContext& context_;
    int problems_ = 0;
    int files_ = 0;
};

// Where the map may go: a missing or empty folder, or an earlier map of
// this program with --force; never among other files.
void CheckMapFolder(const CommandContext& context, const QString& dir, bool force) {
    // Returning means the folder may be written; every other way out throws. RunMap calls this
    // before OpenCard, so a refused folder costs no reading of the card.
    const MapFolderState state = InspectMapFolder(dir);
    const Messages& messages = context.messages;
    switch (state.kind) {
        case MapFolderState::Kind::Missing:
        case MapFolderState::Kind::Empty:
            return;
        // The one state that --force changes. A folder with other files is refused with or without
        // it.
        case MapFolderState::Kind::EarlierMap:
            if (force) return;
            messages.FailPlain(
                QStringLiteral("%1 holds an earlier map; --force replaces it; nothing written")
                    .arg(dir));
        case MapFolderState::Kind::NotAFolder:
            messages.FailPlain(QStringLiteral("%1 is no folder; nothing written").arg(dir));
        case MapFolderState::Kind::Other:
            break;
    }
    // Names at most three of the files in the way and counts the rest: with five files the list
    // reads "a, b, c, 2 more", with three just "a, b, c".
    QStringList named = state.foreign.mid(0, 3);
    if (state.foreign.size() > 3) named << QStringLiteral("%1 more").arg(state.foreign.size() - 3);
    messages.FailPlain(QStringLiteral("%1 holds files that are no map of gpscard-cli (%2); give a "
                                      "missing or empty folder; nothing written")
                           .arg(dir, named.join(QStringLiteral(", "))));
}

// Runs in three steps: check the command line and the folder, let WriteMap pull the entries
// through the callbacks set up here, then sum up. Failures on the way leave by exception, so the
// return value only tells a clean run from one with problems.
int RunMap(CommandContext& context) {
    const ParsedLine& line = context.line;
    const QString dir = line.Value(opt::kDir);
    if (dir.isEmpty())
        context.messages.FailUsage(QStringLiteral("map needs -C DIR, the folder to write"),
                                   QStringLiteral("map"));
    // The options are read and checked before the card is opened, so that a wrong command line is
    // told at once.
    const std::vector<TileSource> tiles = TilesOf(context);
    const GeotagSettings geo = GeotagSettingsOf(context);
    const bool force = line.Has(opt::kForce);
    CheckMapFolder(context, dir, force);
    const std::unique_ptr<OpenedCard> card = OpenCard(context);
    const LoopRange range = EntryRangeOf(context, card->toc);
    // Stdout carries only the page's path, so a reader that goes away must not stop the map
    // halfway.
    context.out.KeepGoingWhenReaderLeaves();

    // Filled in by the callback below while WriteMap runs, and read only after it for the exit
    // status.
    LoopEnd end;
    // The callbacks capture this function's locals by reference, so the map may be used only while
    // RunMap runs. Nothing is read from the card here; reading starts when a callback is called.
    MapCard map{card->toc.VolumeLabel,
                [&](const MapEntryVisitor& visit) {
                    end = ForEachEntry(*card, range, context, QStringLiteral("read"),
                                       [&](int32_t n, const TocEntry& entry, bool pastEnd, bool) {
                                           // Entries that ForEachEntry marks as past the end are
                                           // not handed on, so they never become pictures of the
                                           // map.
                                           if (!pastEnd) visit(n, entry);
                                       });
                },
                {}};
    // Only a range that starts later has entries before it. For --range 5-9 this callback visits
    // entries 1 to 4; for a range from 1 it stays empty, so it must be tested before a call.
    if (range.first > 1)
        map.entriesBefore = [&](const MapEntryVisitor& visit) {
            card->reader->ReadEntries(
                1, range.first - 1,
                [&](int32_t n, const TocEntry& entry, bool) { visit(n, entry); });
        };
    CliMapReporter reporter(context);
    ExtractedPictures pictures(context, *card, force, geo);
    // Without the place file the page names no places; said once.
    if (geo.places.enabled && !PlaceMap::Installed().IsOpen()) {
        // A missing place file is a remark, not a failure: it is not counted as a problem and
        // doesn't change the exit status.
        const GeoProblem problem = NoPlaceDataProblem(PlaceMap::Installed());
        context.messages.Say(QStringLiteral("%1: %2").arg(problem.code, problem.text));
    }
    // The pictures and the reporter are passed in and keep their own problem counts, which are
    // read further down, after the work is done.
    const MapWritten written =
        WriteMap(dir, map, MapOptions{tiles, ProgramAndVersion(), geo.zone, force, geo.places},
                 pictures, reporter);
    // The list also holds pictures that could not be written, known by their empty file name. Ten
    // pictures of which one has no file and two no thumbnail give "9 of 10 pictures, 8
    // thumbnails".
    int writtenPictures = 0, thumbnails = 0;
    for (const MapPicture& p : written.pictures) {
        writtenPictures += p.file.isEmpty() ? 0 : 1;
        thumbnails += p.thumb ? 1 : 0;
    }
    context.out.Line(written.indexPath.toUtf8());
    // The page's path before the summary, as a terminal shows them.
    context.out.Finish();
    // The reporter counts thumbnails among the files it was told of, so they are taken off again:
    // 30 files told and 8 thumbnails leave 22 files of the page.
    context.messages.Say(QStringLiteral("map in %1: %2 of %3 pictures, %4 thumbnails, %5 files "
                                        "of the page; open %6")
                             .arg(dir)
                             .arg(writtenPictures)
                             .arg(written.pictures.size())
                             .arg(thumbnails)
                             .arg(reporter.Files() - thumbnails)
                             .arg(written.indexPath));
    const bool problems = pictures.Problems() > 0 || reporter.Problems() > 0 ||
                          LoopHadProblems(context.messages, end, *card);
    // The map stands in either case; the status tells a script whether something was left out,
    // even if that is a single thumbnail.
    return problems ? kExitProblems : kExitDone;
}

}  // namespace

// WithHelp gives the shared option a help text that fits this command. RunMap still looks it up as
// plain opt::kDir or opt::kForce. An option must be in this list to be taken by the command.
Command MapCommand() {
    const std::vector<OptionSpec> options{
        opt::kDir.WithHelp(QStringLiteral("write the map into DIR (made when missing)")),
        opt::kRange,
        kTiles,
        opt::kForce.WithHelp(QStringLiteral("replace existing files")),
        opt::kGeotag,
        opt::kSidecar,
        opt::kTz,
        opt::kNoPlaces,
        opt::kPlaceRadius};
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
            "libjs-leaflet.markercluster). Prints the page's path (DIR/index.html), and\n"
            "on stderr how many pictures and files it wrote.\n"
            "The background is OpenStreetMap's standard map, OpenTopoMap's the second\n"
            "choice, loaded from their tile servers while the page is open (with their\n"
            "attributions); --tiles 'URL ATTRIBUTION' takes tiles from another server\n"
            "(https://host/{z}/{x}/{y}.png, then the attribution it asks for), given again\n"
            "for more, each offered as a layer; --tiles none, or a page that can load no\n"
            "tile, shows plain ground with a scale bar.\n"
            "DIR must be missing, empty, or an earlier map of this program, which only\n"
            "--force replaces; a folder holding anything else is refused (exit status 1)\n"
            "and nothing is written."),
        options,
        SourceUse::Required,
        RunMap,
    };
}

}  // namespace gpscard::cli
