// gpx: the track of the entries' positions.
#include "cli/card_source.h"
#include "cli/commands.h"
#include "cli/destination.h"
#include "cli/entry_loop.h"
#include "cli/exit_codes.h"
#include "cli/track_output.h"
#include "platform/core/platform_error.h"
#include "track/track_format.h"

namespace gpscard::cli {
namespace {

struct WriteFailed {};

int RunGpx(CommandContext& context) {
    OpenResult opened = OpenCard(context);
    if (!opened.card) return opened.status;
    OpenedCard& card = *opened.card;
    int status = kExitDone;
    const std::unique_ptr<Destination> out = Destination::Open(context, status);
    if (!out) return status;

    const std::unique_ptr<TrackOutput> form = WindowGpxOutput();
    int problems = 0;
    LoopEnd end;
    try {
        if (!out->Write(form->Begin())) throw WriteFailed{};
        end = ForEachEntry(
            card, LoopRange{1, card.toc.EntryCount}, context, QStringLiteral("gpx"),
            [&](int32_t n, const TocEntry& entry, bool) {
                if (!EntryGivesPoint(entry.FolderName, entry.East)) return;
                QByteArray point;
                try {
                    point = form->Point(n, entry);
                } catch (const PlatformError&) {
                    context.messages.Say(
                        QStringLiteral("entry %1: no_altitude: its altitude is no number; "
                                       "the point is left out")
                            .arg(n));
                    ++problems;
                    return;
                }
                if (!out->Write(point)) throw WriteFailed{};
            });
        if (end.interrupted) {
            out->Abandon();
            return kExitInterrupted;
        }
        if (!out->Write(form->End())) throw WriteFailed{};
    } catch (const WriteFailed&) {
        out->Abandon();
        context.messages.Say(QStringLiteral("cannot write %1; removed").arg(out->Name()));
        return kExitFailed;
    }
    if (!out->Finish()) {
        context.messages.Say(QStringLiteral("cannot write %1; removed").arg(out->Name()));
        return kExitFailed;
    }
    if (end.stoppedAt) {
        SayStoppedAt(context.messages, *end.stoppedAt, card);
        ++problems;
    }
    return problems > 0 ? kExitProblems : kExitDone;
}

}  // namespace

Command GpxCommand() {
    return Command{
        QStringLiteral("gpx"),
        QStringLiteral("the track as GPX"),
        QStringLiteral("[-o FILE|-] [--force] SOURCE"),
        QStringLiteral(
            "Writes the positions of all entries (every entry outside the folder INIT whose\n"
            "longitude is above 0) as a GPX track, in entry order, with the window's GPX\n"
            "lines (CR LF). To stdout unless -o names a file."),
        {OutputOption(QStringLiteral("FILE")), ForceOption()},
        SourceUse::Required,
        RunGpx,
    };
}

}  // namespace gpscard::cli
