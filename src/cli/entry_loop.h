#pragma once

#include <QString>
#include <cstdint>
#include <functional>
#include <optional>

#include "cli/card_source.h"

namespace gpscard::cli {

// The entries a command reads: --range A-B, or all, limited to the card's
// entry count.
struct LoopRange {
    int32_t first = 1;
    int32_t last = 0;
};
// A --range that can't be used ends the command (usage, or past the card's
// last entry).
LoopRange EntryRangeOf(CommandContext& context, const MasterToc& toc);

// How a loop over entries ended.
struct LoopEnd {
    std::optional<int64_t> stoppedAt;  // the first entry past the end of the source
    // Entries inside the source whose record could not be read (taken as
    // empty); said on stderr, one line for them all.
    int64_t unreadable = 0;
};

// Whether a loop draws the progress line and says on stderr what it met.
enum class EntryLoopVoice { Say, Quiet };

// Reads the entries of `range` in order, with the window's stop rule: the
// first entry wholly past the end of the source is read (as zeros), handed
// to `visit` with `pastEnd` set, and ends the loop. Ctrl-C ends the command.
// Draws the progress line as `what`.
LoopEnd ForEachEntry(OpenedCard& card, const LoopRange& range, CommandContext& context,
                     const QString& what,
                     const std::function<void(int32_t n, const TocEntry& entry, bool pastEnd,
                                              bool unreadable)>& visit,
                     EntryLoopVoice voice = EntryLoopVoice::Say);

// Whether the loop met problems: it stopped at an entry past the end of the
// source ("entries from N on lie past the end ...", said on stderr here) or
// found entry records it could not read (said by ForEachEntry).
bool LoopHadProblems(const Messages& messages, const LoopEnd& end, const OpenedCard& card);

}  // namespace gpscard::cli
