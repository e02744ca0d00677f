// info: the Master-TOC and what the entries add up to.
#include <algorithm>
#include <map>
#include <utility>
#include <vector>

#include "cli/card_source.h"
#include "cli/commands.h"
#include "cli/entry_fields.h"
#include "cli/entry_loop.h"
#include "cli/exit_codes.h"
#include "cli/geotag_step.h"
#include "cli/options.h"
#include "cli/picture_naming.h"
#include "cli/recover_hint.h"
#include "cli/table_out.h"
#include "cli/terminal_text.h"
#include "documents/track_documents.h"
#include "geo/geo_text.h"
#include "geo/gps_tags.h"
#include "geo/local_time.h"
#include "platform/core/ansi.h"
#include "platform/core/json_line.h"

namespace gpscard::cli {
namespace {

// Goes through a card's entries once and reports the Master-TOC with what the entries add up to.
// While the loop runs, Tally keeps counts and the two entries with the first and last moments;
// Tally::Done then makes a Summary, so dates, zones and places are worked out for two entries and
// not for the whole card. RunInfo adds where the loop stopped, which Tally can't know. WriteText
// and Json print the same Summary, as lines or as one object, and a field added to it needs a
// place in both.
struct Summary {
    // Sorted by name, so the folders come out in that order and not in the order met on the card.
    std::map<QString, int64_t> folders;
    int64_t withPosition = 0;
    // Entries whose stored date or time no calendar has are left out, as in
    // the GPX.
    std::optional<QDateTime> earliest, latest;
    std::optional<EntryLocalTime> earliestLocal, latestLocal;  // where they were taken
    PlaceNames earliestPlace, latestPlace;
    std::optional<int64_t> pastEnd;
};

// A number that orders an entry's stored date and time as the moments they
// stand for; none where no calendar has them. Comparing these spares a
// date and time object for every entry of a card.
std::optional<int64_t> MomentKey(const TocEntry& entry) {
    // The stored order is day, month, year.
    const auto [day, month, yy] = entry.DateBytes;
    // The year is stored as two digits; anything else is turned away before StoredYear makes a
    // full year of it.
    if (yy < 0 || yy > 99) return std::nullopt;
    const int year = StoredYear(yy);
    if (!QDate::isValid(year, month, day) ||
        !QTime::isValid(entry.Hour, entry.Minute, entry.Second))
        return std::nullopt;
    // Each factor is larger than the highest value of the field added after it (13 for months, 32
    // for days), so a later moment gives a larger number. 31 January 2010 gives (2010 * 13 + 1) *
    // 32 + 31 = 836223 and 1 February 836225, whatever the time of day. The numbers have gaps:
    // compare them, but don't subtract them to get a duration. Starting from int64_t keeps the
    // whole sum in 64 bits; with the seconds it passes 32.
    return ((((int64_t{year} * 13 + month) * 32 + day) * 24 + entry.Hour) * 60 + entry.Minute) *
               60 +
           entry.Second;
}

// What the loop keeps: the entries of the first and last moments, whose
// times are made once at the end, and the folders by their stored bytes
// (a card has a handful), named once at the end.
struct Tally {
    std::vector<std::pair<QByteArray, int64_t>> folders;
    int64_t withPosition = 0;
    std::optional<int64_t> earliestKey, latestKey;
    TocEntry earliest, latest;

    // Folder and position are counted for an entry without a usable date too; such an entry is
    // just left out of the search for the first and last moment.
    void Add(const TocEntry& entry) {
        auto folder = std::find_if(folders.begin(), folders.end(),
                                   [&](const auto& f) { return f.first == entry.FolderName; });
        // insert may move the vector's storage, so the iterator is taken anew from its result. The
        // count starts at 0 and is raised below, as for a folder already known.
        if (folder == folders.end()) folder = folders.insert(folders.end(), {entry.FolderName, 0});
        ++folder->second;
        if (EntryHasPosition(entry)) ++withPosition;
        const std::optional<int64_t> key = MomentKey(entry);
        if (!key) return;
        // The first dated entry sets both ends, so earliestKey and latestKey are either both set
        // or both empty. Both comparisons are strict: of entries with the same moment, the one met
        // first stays.
        if (!earliestKey || *key < *earliestKey) {
            earliestKey = key;
            earliest = entry;
        }
        if (!latestKey || *latestKey < *key) {
            latestKey = key;
            latest = entry;
        }
    }

    Summary Done(const CommandContext& context) const {
        Summary summary;
        // Added and not assigned: two byte strings that FromAnsi turns into the same text share
        // one count.
        for (const auto& [bytes, count] : folders) summary.folders[FromAnsi(bytes)] += count;
        summary.withPosition = withPosition;
        // One test serves both ends, as Add sets them together. Without a dated entry the times
        // and places stay empty.
        if (earliestKey) {
            summary.earliest = EntryUtcDateTime(earliest);
            summary.latest = EntryUtcDateTime(latest);
            summary.earliestLocal = LocalTimeOf(earliest, std::nullopt);
            summary.latestLocal = LocalTimeOf(latest, std::nullopt);
            const PlaceSettings places = PlaceSettingsOf(context);
            // Shared by the two calls below, so that trouble with the places need not be told
            // twice. The problem count stays in this method and doesn't reach the exit status.
            std::atomic<bool> told = false;
            int problems = 0;
            summary.earliestPlace = PictureNames(places, earliest, context, told, problems);
            summary.latestPlace = PictureNames(places, latest, context, told, problems);
        }
        return summary;
    }
};

QString LocalText(const std::optional<EntryLocalTime>& local) {
    return local ? IsoLocalText(*local) + u' ' + local->zone : QStringLiteral("none");
}

// Both keys are written in either case, so a reader finds the same shape with null for an unknown
// time.
JsonLine LocalJson(const std::optional<EntryLocalTime>& local) {
    JsonLine object;
    if (local)
        object.Text("time", IsoLocalText(*local)).Text("zone", local->zone);
    else
        object.Null("time").Null("zone");
    return object;
}

QString PlaceSpanText(const PlaceNames& place) {
    const QString text = PlaceText(place);
    return text.isEmpty() ? QStringLiteral("none") : text;
}

// An unknown part is written as null and not left out, as the help promises.
JsonLine PlaceJson(const PlaceNames& place) {
    JsonLine object;
    for (const auto& [key, value] : PlaceParts(place)) {
        if (value->isEmpty())
            object.Null(key);
        else
            object.Text(key, *value);
    }
    return object;
}

// Carries no zone mark; WriteText adds "UTC" once, after the whole span.
QString MomentText(const QDateTime& utc) { return utc.toString(u"yyyy-MM-dd HH:mm:ss"); }
QString IsoText(const QDateTime& utc) { return QString::fromLatin1(UtcTimeText(utc)); }

void WriteText(DataOut& out, const OpenedCard& card, const Summary& summary) {
    const MasterToc& toc = card.toc;
    // The label and the folder names come from the card, so each value passes through TerminalText
    // before it reaches the terminal. Write new lines through this lambda and not with out.Line.
    auto line = [&out](const char* key, const QString& value) {
        out.Line(QByteArray(key) + ": " + TerminalText(value));
    };
    line("label", VolumeLabelText(toc.VolumeLabel));
    line("volume_size", QString::number(VolumeBytes(toc)));
    line("used_bytes", QString::number(UsedByteCount(toc)));
    line("entry_count", QString::number(toc.EntryCount));
    line("folder_count", QString::number(toc.FolderCount));
    line("toc_begin", QString::number(toc.TocBegin));
    line("toc_end", QString::number(toc.TocEnd));
    // A source may not know its size: "unknown" here, null in the JSON.
    const std::optional<int64_t> bytes = card.reader->Source().ByteCount();
    line("source_bytes", bytes ? QString::number(*bytes) : QStringLiteral("unknown"));
    line("short_source", card.shortSource ? QStringLiteral("%1 of %2 bytes")
                                                .arg(card.shortSource->held)
                                                .arg(card.shortSource->card)
                                          : QStringLiteral("none"));
    // The key repeats, one line per folder. The count stands after the last space, since a name
    // may hold spaces itself.
    for (const auto& [folder, count] : summary.folders)
        line("folder", folder + u' ' + QString::number(count));
    line("entries_with_position", QString::number(summary.withPosition));
    line("first_entry_past_end",
         summary.pastEnd ? QString::number(*summary.pastEnd) : QStringLiteral("none"));
    line("time_span", summary.earliest ? MomentText(*summary.earliest) + QStringLiteral(" .. ") +
                                             MomentText(*summary.latest) + QStringLiteral(" UTC")
                                       : QStringLiteral("none"));
    // Without a dated entry the local times and the places get no line at all, while time_span
    // says "none"; the JSON keeps the three keys with null.
    if (summary.earliest)
        line("local_time_span", LocalText(summary.earliestLocal) + QStringLiteral(" .. ") +
                                    LocalText(summary.latestLocal));
    if (summary.earliest)
        line("place_span", PlaceSpanText(summary.earliestPlace) + QStringLiteral(" .. ") +
                               PlaceSpanText(summary.latestPlace));
}

QByteArray Json(const OpenedCard& card, const Summary& summary) {
    const MasterToc& toc = card.toc;
    JsonLine folders;
    // The names are keys of the object; they are distinct because Done has merged equal ones.
    for (const auto& [folder, count] : summary.folders) folders.Int(folder, count);
    JsonLine object;
    object.Text("source", card.name)
        .IntOrNull("source_bytes", card.reader->Source().ByteCount())
        .Text("label", VolumeLabelText(toc.VolumeLabel))
        .Int("volume_size", VolumeBytes(toc))
        .Int("used_bytes", UsedByteCount(toc))
        .Int("entry_count", toc.EntryCount)
        .Int("folder_count", toc.FolderCount)
        .Int("toc_begin", toc.TocBegin)
        .Int("toc_end", toc.TocEnd)
        .Object("folders", std::move(folders))
        .Int("entries_with_position", summary.withPosition);
    if (card.shortSource)
        object.Object(
            "short_source",
            JsonLine().Int("held", card.shortSource->held).Int("card", card.shortSource->card));
    else
        object.Null("short_source");
    object.IntOrNull("first_entry_past_end", summary.pastEnd);
    // Testing the first is enough to use the last: Done fills them together.
    if (summary.earliest) {
        object.Object("time_span", JsonLine()
                                       .Text("first", IsoText(*summary.earliest))
                                       .Text("last", IsoText(*summary.latest)));
        object.Object("local_time_span", JsonLine()
                                             .Object("first", LocalJson(summary.earliestLocal))
                                             .Object("last", LocalJson(summary.latestLocal)));
        object.Object("place_span", JsonLine()
                                        .Object("first", PlaceJson(summary.earliestPlace))
                                        .Object("last", PlaceJson(summary.latestPlace)));
    } else {
        object.Null("time_span").Null("local_time_span").Null("place_span");
    }
    return object.Done();
}

int RunInfo(CommandContext& context) {
    const std::unique_ptr<OpenedCard> opened = OpenCard(context);
    OpenedCard& card = *opened;
    SayRecoverHint(context.messages, card.reader->Source(), nullptr, card.name);

    Tally tally;
    // Entries are numbered from 1, and the range takes in the last one.
    const LoopEnd end =
        ForEachEntry(card, LoopRange{1, card.toc.EntryCount}, context, QStringLiteral("info"),
                     [&](int32_t, const TocEntry& entry, bool pastEnd, bool) {
                         // An entry past the end of the source adds nothing to the counts; it
                         // shows up as first_entry_past_end instead.
                         if (!pastEnd) tally.Add(entry);
                     });
    Summary summary = tally.Done(context);
    summary.pastEnd = end.stoppedAt;

    if (context.line.Has(opt::kJson))
        context.out.Line(Json(card, summary));
    else
        WriteText(context.out, card, summary);
    // Asked after the output is written, so a card with problems still gets its full report along
    // with status 3.
    return LoopHadProblems(context.messages, end, card) ? kExitProblems : kExitDone;
}

}  // namespace

// The help describes the output of both WriteText and Json, including which values become null;
// keep it in step with them.
Command InfoCommand() {
    return Command{
        QStringLiteral("info"),
        QStringLiteral("the Master-TOC, and what the entries hold"),
        {},
        QStringLiteral("SOURCE"),
        QStringLiteral(
            "Shows the Master-TOC (label, sizes, counts, TOC begin and end), the number of\n"
            "entries per folder, how many entries carry a position, the first entry that lies\n"
            "past the end of the source, and the time span of the entries (universal time,\n"
            "then local time where the first and the last were taken, with their zones), and\n"
            "where those two were taken: city, region, country, country_code (null where\n"
            "unknown; --no-places: null).\n"
            "Sizes are counts of bytes without a sign. short_source gives how many bytes\n"
            "the source holds of those its card takes, when it holds fewer (exit status 3)."),
        {opt::kJson.WithHelp(QStringLiteral("one JSON object")), opt::kNoPlaces, opt::kPlaceRadius},
        SourceUse::Required,
        RunInfo,
    };
}

}  // namespace gpscard::cli
