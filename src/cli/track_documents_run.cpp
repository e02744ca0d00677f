#include "cli/track_documents_run.h"

#include "cli/card_source.h"
#include "cli/destination.h"
#include "cli/entry_loop.h"
#include "cli/exit_codes.h"
#include "cli/options.h"
#include "cli/picture_naming.h"
#include "pictures/picture_names.h"

#ifndef GPSCARD_VERSION
#define GPSCARD_VERSION "unknown"
#endif

namespace gpscard::cli {

int RunTrackDocument(CommandContext& context, TrackDocumentWriter write) {
    const ParsedLine& line = context.line;
    const QString pattern = NamePatternOption(context);
    const std::unique_ptr<OpenedCard> opened = OpenCard(context);
    OpenedCard& card = *opened;
    const std::unique_ptr<Destination> out = Destination::Open(context);

    std::vector<TrackEntry> entries;
    RunPictureNames names;
    const LoopEnd end =
        ForEachEntry(card, LoopRange{1, card.toc.EntryCount}, context, QStringLiteral("read"),
                     [&](int32_t n, const TocEntry& entry, bool pastEnd, bool) {
                         if (pastEnd) return;
                         TrackEntry t{entry, {}};
                         if (IsPictureEntry(entry))
                             t.pictureFile = names.Claim(ExpandNamePattern(pattern, entry, n));
                         entries.push_back(std::move(t));
                     });
    const TrackDocumentOptions options{card.toc.VolumeLabel,
                                       QStringLiteral("gpscard-cli " GPSCARD_VERSION),
                                       QDateTime::currentDateTimeUtc(), line.Value(opt::kLinksTo)};
    if (!out->Write(write(entries, options)) || !out->Finish())
        context.messages.Fail(QStringLiteral("cannot write %1; removed").arg(out->Name()));
    return LoopHadProblems(context.messages, end, card) ? kExitProblems : kExitDone;
}

std::vector<OptionSpec> LinkOptions() {
    return {opt::kOutput, opt::kForce, opt::kLinksTo,
            opt::kName.WithHelp(
                QStringLiteral("the picture file names, as extract --name PATTERN makes them"))};
}

}  // namespace gpscard::cli
