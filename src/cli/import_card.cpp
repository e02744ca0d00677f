// The import of one card into a library, for import and watch.
#include "cli/import_card.h"

#include <QDir>
#include <QFileInfo>

#include "card/card_layout.h"
#include "cli/card_source.h"
#include "cli/exit_codes.h"
#include "cli/interrupt.h"
#include "cli/options.h"
#include "cli/picture_naming.h"
#include "library/catalog.h"
#include "library/library_lock.h"
#include "library/sql_statement.h"

namespace gpscard::cli {
namespace {

// Folders in a library where the catalog's default names put them.
const QString kDefaultImportPattern = QStringLiteral("{localdate}/{file}_{localtime}.jpg");

// Joins ImportCard to the command: it prepares the bytes to store, prints paths, tells problems
// and passes on the interrupt flag. It keeps references to the context and the tag settings, so
// both must outlive it. ImportOpenedCard makes a new one per card, which starts the problem count
// at 0.
class CommandVoice : public ImportVoice {
public:
    CommandVoice(CommandContext& context, const GeotagSettings& geo)
        : context_(context), geo_(geo) {}

    Prepared Prepare(int32_t n, const TocEntry& entry, QByteArray picture) override {
        if (!geo_.Any()) return {std::move(picture), {}};
        // `picture` is not moved in here because it may still be needed: with a sidecar wanted but
        // no geotag, the next line stores the bytes as they came and takes just the sidecar from
        // the result. Problems met while tagging add to the same count as Problem().
        TaggedPicture tagged = TagPicture(geo_, picture, entry, context_, What(n), problems_);
        return {geo_.geotag ? std::move(tagged.picture) : std::move(picture),
                std::move(tagged.sidecar)};
    }
    void Problem(int32_t n, const QString& text) override {
        context_.messages.Say(What(n) + QStringLiteral(": ") + text);
        ++problems_;
    }
    void Written(const QString& path) override { context_.out.Line(path.toUtf8()); }
    // The cli:: is needed: a bare Interrupted() would find this method and call itself without
    // end.
    bool Interrupted() override { return cli::Interrupted(); }

    int problems() const { return problems_; }

private:
    static QString What(int32_t n) { return QStringLiteral("entry %1").arg(n); }
    CommandContext& context_;
    const GeotagSettings& geo_;
    int problems_ = 0;
};

}  // namespace

// Leaves request.source unset; ImportOpenedCard fills it in from the card, so one set of options
// can serve several cards.
ImportOptions ImportOptionsOf(const CommandContext& context) {
    const ParsedLine& line = context.line;
    ImportOptions options;
    ImportRequest& request = options.request;
    request.library = line.Value(opt::kLibrary);
    if (request.library.isEmpty())
        context.messages.FailUsage(QStringLiteral("give the library with -C LIBRARY"),
                                   line.command);
    request.backup = line.Value(opt::kAlso);
    // Asks Has and not the value, so that --also with an empty folder is told instead of passing
    // for no backup.
    if (line.Has(opt::kAlso)) {
        if (request.backup.isEmpty())
            context.messages.FailUsage(QStringLiteral("--also needs a folder"), line.command);
        // Compared as absolute paths: in /data, `lib` and `/data/lib` are the same folder.
        if (QFileInfo(request.backup).absoluteFilePath() ==
            QFileInfo(request.library).absoluteFilePath())
            context.messages.FailUsage(QStringLiteral("--also names the library itself"),
                                       line.command);
    }
    request.pattern = line.Has(opt::kName) ? NamePatternOption(context) : kDefaultImportPattern;
    request.restore = line.Has(opt::kRestore);
    options.geo = GeotagSettingsOf(context);
    // Taken from the tag settings, so the request and the tags work with the same zone and places.
    request.zone = options.geo.zone;
    request.places = options.geo.places;
    return options;
}

int ImportOpenedCard(CommandContext& context, OpenedCard& card, const ImportOptions& options,
                     ImportTotals* totalsOut) {
    const Messages& messages = context.messages;
    ImportRequest request = options.request;
    request.source = card.name;
    CommandVoice voice(context, options.geo);
    ImportTotals totals;
    try {
        LibraryLock lock(request.library);
        // Tried without waiting first, just so that the wait can be told before Take() blocks.
        if (!lock.TryTake()) {
            messages.Say(QStringLiteral("waiting for another import into %1").arg(request.library));
            lock.Take();
        }
        // Declared after the lock, so it is destroyed first: the catalog is closed before another
        // import gets its turn.
        Catalog catalog(request.library);
        totals = ImportCard(*card.reader, card.toc, catalog, request, voice);
    } catch (const CatalogError& error) {
        messages.Fail(
            QStringLiteral("catalog: %1; what was marked imported is whole").arg(error.Text()));
    } catch (const ImportStopped& stopped) {
        messages.Fail(QStringLiteral("%1; the import stopped, what was marked imported is whole")
                          .arg(stopped.text));
    }
    messages.Say(QStringLiteral("card %1: %2 imported, %3 restored, %4 imported before")
                     .arg(VolumeLabelText(card.toc.VolumeLabel))
                     .arg(totals.imported)
                     .arg(totals.restored)
                     .arg(totals.known));
    // Handed over before the exit status is chosen, so the caller has the counts of an interrupted
    // import as well.
    if (totalsOut) *totalsOut = totals;
    // An interrupt outranks problems: after Ctrl-C the status is 130 even if some were counted.
    if (totals.interrupted) return InterruptExitCode();
    // A source shorter than its card counts as a problem even when each picture went in well.
    return voice.problems() > 0 || card.shortSource ? kExitProblems : kExitDone;
}

}  // namespace gpscard::cli
