/*
 * Runs the commands that turn a whole card into one track document. The options are checked first,
 * then the card and the destination are opened, and each failure on the way returns its exit
 * status. The entries are collected before the writer function makes the document in memory, so
 * nothing is written until reading has ended.
 */
#include "cli/track_documents_run.h"

#include "cli/card_source.h"
#include "cli/destination.h"
#include "cli/entry_loop.h"
#include "cli/exit_codes.h"
#include "cli/picture_naming.h"
#include "pictures/picture_names.h"

#ifndef GPSCARD_VERSION
#define GPSCARD_VERSION "unknown"
#endif

namespace gpscard::cli {

int RunTrackDocument(CommandContext& context, TrackDocumentWriter write) {
    const ParsedLine& line = context.line;
    const std::optional<QString> namePattern = NamePatternOption(context);
    if (!namePattern) return kExitUsage;
    const QString& pattern = *namePattern;
    OpenResult opened = OpenCard(context);
    if (!opened.card) return opened.status;
    OpenedCard& card = *opened.card;
    int status = kExitDone;
    const std::unique_ptr<Destination> out = Destination::Open(context, status);
    if (!out) return status;

    std::vector<TrackEntry> entries;
    RunPictureNames names;
    const LoopEnd end =
        ForEachEntry(card, LoopRange{1, card.toc.EntryCount}, context, QStringLiteral("read"),
                     [&](int32_t n, const TocEntry& entry, bool pastEnd, bool) {
                         // Entries past the end are left out before Claim, so they take no picture
                         // name.
                         if (pastEnd) return;
                         TrackEntry t{entry, {}};
                         // An entry that is no picture keeps an empty pictureFile and claims no
                         // name.
                         if (IsPictureEntry(entry))
                             t.pictureFile = names.Claim(ExpandNamePattern(pattern, entry, n));
                         entries.push_back(std::move(t));
                     });
    // An interrupted read gives no document rather than one with part of the track.
    if (end.interrupted) {
        out->Abandon();
        return kExitInterrupted;
    }
    const TrackDocumentOptions options{
        card.toc.VolumeLabel, QStringLiteral("gpscard-cli " GPSCARD_VERSION),
        QDateTime::currentDateTimeUtc(), line.Value(QStringLiteral("links-to"))};
    // Finish runs only after a successful Write; a failure of either abandons the destination.
    if (!out->Write(write(entries, options)) || !out->Finish()) {
        out->Abandon();
        context.messages.Say(QStringLiteral("cannot write %1; removed").arg(out->Name()));
        return kExitFailed;
    }
    // Problems during the read change the exit status only; the document is already finished here.
    return LoopHadProblems(context.messages, end, card) ? kExitProblems : kExitDone;
}

std::vector<OptionSpec> LinkOptions() {
    return {{QStringLiteral("links-to"),
             {},
             QStringLiteral("DIR"),
             QStringLiteral("link each picture to its file in DIR, as extract -C DIR names it")},
            {QStringLiteral("name"),
             {},
             QStringLiteral("PATTERN"),
             QStringLiteral("the picture file names, as extract --name PATTERN makes them")}};
}

}  // namespace gpscard::cli
