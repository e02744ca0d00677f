/*
 * Turns the --range option into a span of entry numbers, runs a visitor over that span and
 * afterwards tells whether the reading met trouble. A command gets its LoopRange from
 * EntryRangeOf, passes it to ForEachEntry, and hands the LoopEnd that comes back to
 * LoopHadProblems. Records past the end of the source and unreadable ones inside it are kept apart
 * all the way, as each kind has its own message.
 */
#include "cli/entry_loop.h"

#include "card/source_end.h"
#include "cli/exit_codes.h"
#include "cli/interrupt.h"
#include "cli/options.h"

namespace gpscard::cli {
LoopRange EntryRangeOf(CommandContext& context, const MasterToc& toc) {
    LoopRange range{1, toc.EntryCount};
    if (!context.line.Has(opt::kRange)) return range;
    const QString text = context.line.Value(opt::kRange);
    const std::optional<EntryRange> wanted = ParseEntryRange(text);
    if (!wanted)
        context.messages.FailPlain(
            QStringLiteral("--range takes A-B or A, entry numbers from 1, A not above B; got '%1'")
                .arg(text),
            kExitUsage);
    if (wanted->first > toc.EntryCount)
        context.messages.Fail(QStringLiteral("--range %1 starts past the card's last entry, %2")
                                  .arg(text)
                                  .arg(toc.EntryCount));
    // The check above holds first to EntryCount and the min below holds last, so neither cast
    // loses digits: with 120 entries, 5-900 becomes 5 to 120.
    range.first = static_cast<int32_t>(wanted->first);
    range.last = static_cast<int32_t>(std::min<int64_t>(wanted->last, toc.EntryCount));
    return range;
}

LoopEnd ForEachEntry(OpenedCard& card, const LoopRange& range, CommandContext& context,
                     const QString& what,
                     const std::function<void(int32_t n, const TocEntry& entry, bool pastEnd,
                                              bool unreadable)>& visit,
                     EntryLoopVoice voice) {
    LoopEnd end;
    SectorSource& source = card.reader->Source();
    const std::optional<int64_t> sourceBytes = source.ByteCount();
    const int64_t total = int64_t{range.last} - range.first + 1;
    int64_t firstUnreadable = 0, lastUnreadable = 0;
    const EntriesRead read = card.reader->ReadEntries(
        range.first, range.last, [&](int32_t n, const TocEntry& entry, bool came) {
            if (Interrupted()) throw CommandExit{kExitInterrupted};
            const bool pastEnd = sourceBytes && EntryPastEnd(n, *sourceBytes);
            // A failed record past the end is not counted here, or it would be told twice. When
            // the source gives no byte count, pastEnd stays false and each failed record counts.
            const bool unreadable = !came && !pastEnd;
            if (unreadable) {
                // The old count is tested, so just the first failure sets firstUnreadable.
                // Failures at 7, 9 and 12 are told as 3 records from 7 to 12.
                if (end.unreadable++ == 0) firstUnreadable = n;
                lastUnreadable = n;
            }
            visit(n, entry, pastEnd, unreadable);
            if (voice == EntryLoopVoice::Say)
                context.progress.Update(what, int64_t{n} - range.first + 1, total,
                                        QStringLiteral("entries"));
        });
    end.stoppedAt = read.stoppedAt;
    context.progress.Clear();
    if (end.unreadable > 0 && voice == EntryLoopVoice::Say)
        context.messages.Say(QStringLiteral("entry_unreadable: %1 entry record(s) from entry %2 "
                                            "to %3 could not be read; taken as empty")
                                 .arg(end.unreadable)
                                 .arg(firstUnreadable)
                                 .arg(lastUnreadable));
    return end;
}

bool LoopHadProblems(const Messages& messages, const LoopEnd& end, const OpenedCard& card) {
    if (end.stoppedAt) {
        const std::optional<int64_t> bytes = card.reader->Source().ByteCount();
        messages.Say(QStringLiteral("beyond_end: entries from %1 on lie past the end of the "
                                    "source (%2 bytes); reading stopped there")
                         .arg(*end.stoppedAt)
                         .arg(bytes.value_or(0)));
    }
    // Unreadable records make this true without a message here, even after a Quiet loop.
    return end.stoppedAt || end.unreadable > 0;
}

}  // namespace gpscard::cli
