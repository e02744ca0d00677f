// list: one row per entry, as TSV or JSON lines.
#include <set>
#include <string>

#include "cli/card_source.h"
#include "cli/commands.h"
#include "cli/entry_fields.h"
#include "cli/entry_loop.h"
#include "cli/exit_codes.h"
#include "cli/geotag_step.h"
#include "cli/options.h"
#include "cli/table_out.h"
#include "platform/core/ansi.h"

namespace gpscard::cli {
namespace {

// Writes one row per TOC entry as the loop reaches it, so rows already out remain when the loop
// stops early. ForEachEntry calls the lambda for each entry; it applies the folder filter, works
// out the status and writes TSV or JSON. What must last from one call to the next (folders seen,
// whether one matched, the row buffer, the place flag) lives in RunList and is captured by
// reference. After the loop, a filter that matched nothing is explained.
int RunList(CommandContext& context) {
    const std::unique_ptr<OpenedCard> opened = OpenCard(context);
    OpenedCard& card = *opened;
    const LoopRange range = EntryRangeOf(context, card.toc);

    const bool json = context.line.Has(opt::kJson);
    const bool filtered = context.line.Has(opt::kFolder);
    const QString folder = context.line.Value(opt::kFolder);
    if (!json) WriteTsvRow(context.out, EntryHeader());
    SectorSource& source = card.reader->Source();
    // The card writes its folder names in capitals ("BILDER"); a name typed
    // in small letters means the same folder.
    std::set<QString> folders;
    bool matched = false;
    // One buffer for the JSON rows, emptied and filled again, which spares an allocation for each
    // entry.
    std::string line;
    const PlaceSettings places = PlaceSettingsOf(context);
    std::atomic<bool> placeProblemTold = false;
    int placeProblems = 0;
    const LoopEnd end = ForEachEntry(
        card, range, context, QStringLiteral("list"),
        [&](int32_t n, const TocEntry& entry, bool pastEnd, bool unreadable) {
            if (filtered) {
                const QString entryFolder = FromAnsi(entry.FolderName);
                // Noted before the comparison, so the message below can name the folders that did
                // not match. Names from records that are unreadable or past the end are kept out
                // of it.
                if (!pastEnd && !unreadable) folders.insert(entryFolder);
                if (entryFolder.compare(folder, Qt::CaseInsensitive) != 0) return;
            }
            matched = true;
            const QString entryStatus = EntryStatus(entry, pastEnd, unreadable, source);
            if (json) {
                line.clear();
                // Places are looked up for JSON alone; the TSV row takes none, so it is spared the
                // work.
                AppendEntryJson(
                    line, n, entry, entryStatus,
                    PictureNames(places, entry, context, placeProblemTold, placeProblems));
                // fromRawData copies nothing: the bytes belong to `line` and hold until its next
                // clear().
                context.out.Line(QByteArray::fromRawData(line.data(), qsizetype(line.size())));
            } else {
                WriteTsvRow(context.out, EntryRow(n, entry, entryStatus));
            }
        });
    // Both texts go into one arg call, so a "%2" in the typed folder name is not taken for a
    // placeholder. The set gives each folder once, sorted.
    if (filtered && !matched)
        context.messages.Say(
            QStringLiteral("no entry of the folder '%1'; the entries' folders: %2")
                .arg(folder,
                     folders.empty()
                         ? QStringLiteral("none")
                         : QStringList(folders.begin(), folders.end()).join(QStringLiteral(", "))));
    // A filter without a match is told but leaves the status alone; the loop and the card decide
    // it.
    return LoopHadProblems(context.messages, end, card) ? kExitProblems : kExitDone;
}

}  // namespace

// The status words in the help are those EntryStatus puts in the rows; change them together.
Command ListCommand() {
    return Command{
        QStringLiteral("list"),
        QStringLiteral("one row per TOC entry"),
        {},
        QStringLiteral("SOURCE"),
        QStringLiteral(
            "Lists the card's TOC entries as tab-separated values with a header line:\n"
            "number, folder, file, date bytes (as stored: day/month/year), time (HH:MM:SS,\n"
            "universal time as stored), latitude, longitude, altitude, start and end sector\n"
            "and end segment bytes (as stored, counted from 0), and a status: ok, beyond_end\n"
            "(past the end of the source), entry_unreadable (its record could not be read),\n"
            "sectors_outside (a picture that leaves the source), bad_extent (sector numbers\n"
            "that can't be used), no_position. --json gives each entry's local time and zone\n"
            "and where it was taken: city, region, country, country_code (null where unknown;\n"
            "--no-places: null throughout).\n"
            "A loop stops after the first entry past the end of the source (exit status 3)."),
        {opt::kRange, opt::kFolder, opt::kJson, opt::kNoPlaces, opt::kPlaceRadius},
        SourceUse::Required,
        RunList,
    };
}

}  // namespace gpscard::cli
