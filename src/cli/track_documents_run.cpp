/*
 * Writes one document about a card's entries through a writer function given by the caller.
 * RunTrackDocument opens the card and the destination, then hands the writer a callback that reads
 * the entries, which the writer may call more than once. CardEntries keeps those passes alike, and
 * the writer's output goes through DocumentOut into the destination. The exit status follows what
 * the first pass met.
 */
#include "cli/track_documents_run.h"

#include "cli/card_source.h"
#include "cli/destination.h"
#include "cli/entry_loop.h"
#include "cli/exit_codes.h"
#include "cli/geotag_step.h"
#include "cli/options.h"
#include "cli/picture_naming.h"
#include "cli/version.h"
#include "geo/name_pattern.h"
#include "pictures/folder_case.h"
#include "pictures/picture_names.h"

namespace gpscard::cli {

namespace {

// The card's entries for a document, read anew on every pass a writer
// asks for. The first pass says what it met on stderr and draws the
// progress line; a later pass reads the same entries again quietly.
class CardEntries {
public:
    // Keeps references to the context, the card and the pattern, so all three must outlive this
    // object; in RunTrackDocument they do.
    CardEntries(CommandContext& context, OpenedCard& card, const QString& pattern, bool foldCase)
        : context_(context), card_(card), pattern_(pattern), foldCase_(foldCase) {}

    bool Pass(EntryPass pass, const EntryVisitor& visit) {
        const bool first = passes_++ == 0;
        // Made anew for each pass, so that names claimed in an earlier pass can't change those of
        // this one.
        RunPictureNames names(foldCase_);
        // Later passes end where the first one did. If it stopped after entry 120 of 300, they
        // read 1 to 120, and the writer sees the same entries each time.
        const LoopEnd end = ForEachEntry(
            card_, LoopRange{1, first ? card_.toc.EntryCount : lastRead_}, context_,
            QStringLiteral("read"),
            [&](int32_t n, const TocEntry& entry, bool pastEnd, bool) {
                if (pastEnd) return;
                // Set after the pastEnd check, so entries past the end don't widen the later
                // passes.
                if (first) lastRead_ = n;
                TrackEntry t{entry, {}};
                // Only a Whole pass names pictures; in other passes, and for entries that are no
                // pictures, `pictureFile` stays empty.
                if (pass == EntryPass::Whole && IsPictureEntry(entry))
                    t.pictureFile =
                        names.Claim(ExpandNamePattern(pattern_, entry, n, std::nullopt));
                visit(t);
            },
            first ? EntryLoopVoice::Say : EntryLoopVoice::Quiet);
        // A quiet later pass must not replace what the first one found, since the exit status is
        // taken from it.
        if (first) end_ = end;
        return true;
    }
    const LoopEnd& FirstEnd() const { return end_; }

private:
    CommandContext& context_;
    OpenedCard& card_;
    const QString& pattern_;
    bool foldCase_;
    int passes_ = 0;
    int32_t lastRead_ = 0;
    LoopEnd end_;
};

}  // namespace

int RunTrackDocument(CommandContext& context, TrackDocumentWriter write) {
    const ParsedLine& line = context.line;
    const QString pattern = NamePatternOption(context);
    const std::unique_ptr<OpenedCard> opened = OpenCard(context);
    OpenedCard& card = *opened;
    // Opened after the card, so a card that can't be opened ends the run before there is a
    // destination.
    const std::unique_ptr<Destination> out = Destination::Open(context);

    TrackDocumentOptions options{card.toc.VolumeLabel, ProgramAndVersion(),
                                 QDateTime::currentDateTimeUtc(), line.Value(opt::kLinksTo)};
    // Lets the writer fetch picture bytes on demand. It holds `card` by reference, so it must not
    // be called after this function returns.
    options.pictureBytes = [&card](const TocEntry& entry) {
        return card.reader->ReadPicture(entry).bytes;
    };
    options.places = PlaceSettingsOf(context);
    // Without the place file the documents name no places; said once.
    if (options.places.enabled && !PlaceMap::Installed().IsOpen()) {
        const GeoProblem problem = NoPlaceDataProblem(PlaceMap::Installed());
        context.messages.Say(QStringLiteral("%1: %2").arg(problem.code, problem.text));
    }
    // Named as extract names them in that folder, if it is there already.
    CardEntries entries(context, card, pattern, FolderFoldsCase(line.Value(opt::kLinksTo), false));
    // The bytes are wrapped without a copy, so they are only good until this call returns.
    DocumentOut document([&](const char* data, size_t size) {
        return out->Write(QByteArray::fromRawData(data, static_cast<qsizetype>(size)));
    });
    const bool whole =
        write([&](EntryPass pass, const EntryVisitor& visit) { return entries.Pass(pass, visit); },
              options, document);
    // The document finishes into the destination, so it goes first. If the writer or the document
    // failed, the destination's Finish is not called.
    if (!whole || !document.Finish() || !out->Finish())
        context.messages.Fail(QStringLiteral("cannot write %1; removed").arg(out->Name()));
    return LoopHadProblems(context.messages, entries.FirstEnd(), card) ? kExitProblems : kExitDone;
}

std::vector<OptionSpec> LinkOptions() {
    return {opt::kOutput,
            opt::kForce,
            opt::kLinksTo,
            opt::kNoPlaces,
            opt::kPlaceRadius,
            opt::kName.WithHelp(
                QStringLiteral("the picture file names, as extract --name PATTERN makes them"))};
}

}  // namespace gpscard::cli
