/*
 * Settles the pattern for picture names and keeps names steady when a run starts in the middle of
 * a card.
 */
#include "cli/picture_naming.h"

#include "card/card_reader.h"
#include "cli/card_source.h"
#include "cli/command_table.h"
#include "cli/options.h"
#include "geo/name_pattern.h"
#include "pictures/picture_names.h"
#include "platform/core/ansi.h"

namespace gpscard::cli {

void ClaimNamesBefore(OpenedCard& card, int32_t first, const QString& pattern,
                      const std::optional<QTimeZone>& zone, RunPictureNames& names,
                      const PlaceSettings& places) {
    if (first <= 1) return;
    // For a run from entry 5, entries 1 to 4 are expanded with the same pattern, zone and places
    // and claimed in card order; other settings would claim other names.
    card.reader->ReadEntries(1, first - 1, [&](int32_t n, const TocEntry& entry, bool) {
        if (IsPictureEntry(entry)) names.Claim(ExpandNamePattern(pattern, entry, n, zone, places));
    });
}

QString NamePatternOption(const CommandContext& context) {
    const ParsedLine& line = context.line;
    QString pattern = line.Has(opt::kName) ? line.Value(opt::kName) : kDefaultNamePattern;
    // Checked before use; the default pattern takes the same path.
    if (const std::optional<QString> problem = CheckNamePattern(pattern))
        context.messages.FailPlain(*problem, kExitUsage);
    return pattern;
}

}  // namespace gpscard::cli
