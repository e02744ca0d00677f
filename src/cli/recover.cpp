// recover: the pictures of a card whose table was damaged, found by the
// records that survive anywhere on it and by their bytes, named and placed
// where a record tells whose picture it is.
#include <QDir>
#include <algorithm>

#include "card/card_reader.h"
#include "card/card_records.h"
#include "card/rescue_loss.h"
#include "cli/card_source.h"
#include "cli/commands.h"
#include "cli/exit_codes.h"
#include "cli/image_rescue.h"
#include "cli/interrupt.h"
#include "cli/options.h"
#include "cli/picture_naming.h"
#include "cli/recover_report.h"
#include "cli/recovered_files.h"
#include "cli/sector_numbers.h"
#include "geo/name_pattern.h"
#include "pictures/card_recovery.h"
#include "pictures/folder_case.h"
#include "pictures/picture_names.h"

namespace gpscard::cli {
namespace {

// What one run names and writes.
struct Recovery {
    // The context and the card are only referred to, so a Recovery must end before the OpenedCard
    // it was made from. RunRecover fills the members by position: a new one needs the same place
    // in both.
    CommandContext& context;
    OpenedCard& card;
    QString dir;
    QString pattern;
    GeotagSettings geo;
    RunPictureNames names;
    RecoveredFiles files;
    bool keepBroken = false;

    // Claims `name` and writes the picture's file through `write`; the path
    // written, or nothing.
    template <typename Write>
    QString Written(const QString& name, Write write) {
        // The name is claimed before the write, so a picture whose file is left out still uses it
        // up. The path is built from what Claim returns, not from the name asked for, and a slash
        // in it tells `write` that folders under `dir` may have to be made.
        const QString claimed = names.Claim(name);
        const QString path = QDir(dir).filePath(claimed);
        return write(path, claimed.contains(u'/')) ? path : QString();
    }
};

inline const OptionSpec kKeepBroken{
    QStringLiteral("keep-broken"),
    {},
    {},
    QStringLiteral("also write the candidates that don't decode, as recovered_SECTOR.broken.jpg")};

// What the counted entries' records leave unsaid: the ones that could not
// be read, as ranges of entry numbers, and the records after the count.
void TellRecords(const CommandContext& context, const CardRecords& records) {
    const Messages& messages = context.messages;
    if (!records.masterToc)
        messages.Say(QStringLiteral("no Master-TOC (sector %1 unreadable or no card's): the "
                                    "entries are taken from the records found from sector %2 on")
                         .arg(kMasterTocDeviceSector)
                         .arg(DeviceSector(kFirstTocSector)));
    // Consecutive numbers share one message: lost entries 4, 5, 6 and 9 give "4 to 6" and "9 to
    // 9". The numbers have to ascend for such runs to be found; an empty list says nothing.
    for (size_t i = 0; i < records.lost.size();) {
        size_t j = i;
        while (j + 1 < records.lost.size() && records.lost[j + 1] == records.lost[j] + 1) ++j;
        messages.Say(
            QStringLiteral("entries %1 to %2: record_lost: their records could not be "
                           "read or are zeros; their pictures are looked for by their bytes")
                .arg(records.lost[i])
                .arg(records.lost[j]));
        i = j + 1;
    }
    // Without a Master-TOC there is no entry count to be past, so this is told only with one; the
    // test for empty also guards front() and back().
    if (records.masterToc && !records.uncounted.empty())
        messages.Say(QStringLiteral("%1 record(s) past the entry count of %2 (entries %3 to %4)")
                         .arg(records.uncounted.size())
                         .arg(records.toc.EntryCount)
                         .arg(records.uncounted.front().n)
                         .arg(records.uncounted.back().n));
}

// Bytes of a counted picture the source does not give: what the map does
// not call rescued, and what lies past the end of the source.
int64_t MissingOfCounted(Recovery& run, const TocEntry& entry) {
    const int64_t bytes = RecordFileBytes(entry);
    // StartSector counts from 0, so it gives the byte offset directly, multiplied in 64 bits.
    const int64_t start = int64_t{entry.StartSector} * kSectorSize;
    // For a 5000-byte picture that starts 2048 bytes before the end of the source, 2048 are held
    // and 2952 missing. One that starts past the end gives a negative difference, clamped to 0, so
    // all of it is missing.
    const int64_t held =
        std::clamp<int64_t>(run.card.reader->Source().ByteCount().value_or(0) - start, 0, bytes);
    int64_t missing = bytes - held;
    // The larger of the two figures is taken, not their sum: bytes past the end may be part of the
    // map's loss too and would be counted twice.
    if (run.files.Map())
        if (const std::optional<FileLoss> loss = FileLossOf(*run.files.Map(), entry))
            missing = std::max(missing, loss->missing);
    return missing;
}

// Only Ok or Incomplete can come out here, since this path judges by missing bytes and decodes
// nothing. `data` is not filled, because WriteEntry reads the picture from the card itself.
void RecoverCounted(Recovery& run, RecoverReport& report, const CardRecords& records) {
    for (const FoundRecord& r : records.counted) {
        if (!IsPictureEntry(r.entry)) continue;
        RecoveredPicture p;
        p.found = FoundAs::Live;
        p.record = r;
        // RecoveredPicture counts sectors from 1, the entry from 0: an entry over sectors 2048 to
        // 2055 is held as 2049 to 2056, the last one included.
        p.firstSector = int64_t{r.entry.StartSector} + 1;
        p.lastSector = int64_t{r.entry.EndSector} + 1;
        p.bytes = RecordFileBytes(r.entry);
        p.missingBytes = MissingOfCounted(run, r.entry);
        p.status = p.missingBytes > 0 ? RecoveryStatus::Incomplete : RecoveryStatus::Ok;
        const QString name =
            ExpandNamePattern(run.pattern, r.entry, r.n, run.geo.zone, run.geo.places);
        report.Picture(p, run.Written(name, [&](const QString& path, bool folders) {
            return run.files.WriteEntry(r.n, r.entry, path, folders);
        }));
    }
}

// The name carries the first sector in the count from 0 that the help text promises. The
// .broken.jpg ending keeps a candidate that doesn't decode from passing for a whole picture.
QString CarvedName(const RecoveredPicture& p) {
    return QStringLiteral("recovered_%1%2")
        .arg(DeviceSector(p.firstSector))
        .arg(p.status == RecoveryStatus::Undecodable ? QStringLiteral(".broken.jpg")
                                                     : QStringLiteral(".jpg"));
}

void WriteFound(Recovery& run, RecoverReport& report, RecoveredPicture& p) {
    // Overwritten and Duplicate pictures are not written and so claim no name, but they still get
    // their line in the report.
    const bool writes = p.status == RecoveryStatus::Ok || p.status == RecoveryStatus::Incomplete ||
                        (p.status == RecoveryStatus::Undecodable && run.keepBroken);
    const QString what = p.record ? QStringLiteral("entry %1").arg(p.record->n)
                                  : QStringLiteral("sector %1").arg(DeviceSector(p.firstSector));
    if (p.status == RecoveryStatus::Incomplete)
        run.context.messages.Say(QStringLiteral("%1: incomplete: %2 of its %3 bytes were not "
                                                "rescued; written with zeros there")
                                     .arg(what)
                                     .arg(p.missingBytes)
                                     .arg(p.bytes));
    // Bytes that don't decode get neither the record's name nor its tags, even when they have a
    // record. `entry` points into `p`, so it is valid only as long as `p` is.
    const bool named = p.record && p.status != RecoveryStatus::Undecodable;
    const TocEntry* entry = named ? &p.record->entry : nullptr;
    QString path;
    if (writes) {
        const QString name = named ? ExpandNamePattern(run.pattern, *entry, p.record->n,
                                                       run.geo.zone, run.geo.places)
                                   : CarvedName(p);
        path = run.Written(name, [&](const QString& target, bool folders) {
            return run.files.WriteHeld(what, target, p.data, entry, folders);
        });
    }
    report.Picture(p, path);
}

int RunRecover(CommandContext& context) {
    const ParsedLine& line = context.line;
    const QString dir = line.Value(opt::kDir);
    if (dir.isEmpty())
        context.messages.FailUsage(QStringLiteral("recover needs -C DIR, the folder to write into"),
                                   QStringLiteral("recover"));
    const QString pattern = NamePatternOption(context);
    const GeotagSettings geo = GeotagSettingsOf(context);
    // The folder has to be there before FolderFoldsCase below is asked how it treats upper and
    // lower case.
    if (!QDir(dir).exists() && !QDir().mkpath(dir))
        context.messages.FailPlain(QStringLiteral("cannot make the folder %1").arg(dir));
    context.out.KeepGoingWhenReaderLeaves();
    const std::unique_ptr<OpenedCard> opened = OpenCard(context, true, true);
    SectorSource& source = opened->reader->Source();
    // Three sectors reach from sector 0 to sector 2, where the search for records begins. The size
    // is compared only when it is known.
    if (!source.ByteCount() || *source.ByteCount() < 3 * kSectorSize)
        context.messages.Fail(
            QStringLiteral("the size of the source can't be told, or it holds "
                           "no TOC sector"));
    Recovery run{
        context,
        *opened,
        dir,
        pattern,
        geo,
        RunPictureNames(FolderFoldsCase(dir, true)),
        RecoveredFiles(context, *opened, line.Has(opt::kForce), geo, RescueMapOption(context)),
        line.Has(kKeepBroken)};
    // Points into run.files, so it is valid only as long as `run` is.
    const RescueMap* map = run.files.Map() ? &*run.files.Map() : nullptr;
    const CardRecords records = FindCardRecords(source, map);
    TellRecords(context, records);
    RecoverReport report(context);
    // The counted pictures go first and so have first claim on the names; what RecoverPictures
    // finds afterwards shares the same RunPictureNames.
    RecoverCounted(run, report, records);
    RecoveryScope scope;
    scope.map = map;
    scope.wholeDevice = line.Has(opt::kWholeDevice);
    // Ctrl-C ends the run between reads; the files written stay, the one
    // being written is taken back.
    scope.tick = [] {
        // The exception passes out through RecoverPictures, so Finish isn't reached and no summary
        // is printed.
        if (Interrupted()) throw CommandExit{InterruptExitCode()};
    };
    RecoverPictures(source, records, scope,
                    [&](RecoveredPicture& p) { WriteFound(run, report, p); });
    // Finish stands on its own line so that the summary is printed whatever the other conditions
    // say. Whole pictures alone don't make the run done: a problem told while writing a file, or
    // one noted in the context, also gives kExitProblems.
    const bool whole = report.Finish();
    return whole && run.files.Problems() == 0 && !context.problems ? kExitDone : kExitProblems;
}

}  // namespace

// The help text spells out the naming, the statuses and the exit codes that CarvedName, WriteFound
// and RunRecover carry out, so a change there has to be made here too.
Command RecoverCommand() {
    return Command{
        QStringLiteral("recover"),
        QStringLiteral("the pictures of a damaged card, found by their bytes and named"),
        QStringLiteral("-C DIR"),
        QStringLiteral("SOURCE"),
        QStringLiteral(
            "Gets back what the card's table no longer hands out. The pictures within the\n"
            "Master-TOC's count are written as extract writes them (live). Records in the\n"
            "slots after the count (past_count), and without a usable Master-TOC the records\n"
            "found from sector 2 on, name pictures that are looked for on the card. Every\n"
            "other sector of the used part (--whole-device: of the whole source) that begins a\n"
            "JPEG is followed through the JPEG's structure to its end and kept when libjpeg\n"
            "decodes it whole (carved). A picture that begins at a record's first sector and\n"
            "ends in its last sector takes that record's name, time and position (and so\n"
            "--geotag); others are named recovered_SECTOR.jpg, SECTOR counted from 0 as the\n"
            "records and ddrescuelog -b512 count. A carved picture identical to one written\n"
            "before is a duplicate and not written again. With --map FILE.map (the map\n"
            "'image --map' kept), a picture with bytes the rescue did not get is incomplete\n"
            "and written with zeros there, and a TOC sector not rescued counts as unreadable.\n"
            "Each picture is one line on stdout: status (ok, incomplete, undecodable,\n"
            "overwritten, duplicate), how it was found, its entry, its sectors, its bytes and\n"
            "the file written; then a summary. --json gives the same as one object per line.\n"
            "Exit status 0 when every picture found is whole, 3 when any is not, 1 when the\n"
            "source can't be read at all."),
        {opt::kDir,
         opt::kMap.WithValue(QStringLiteral("FILE.map"),
                             QStringLiteral("the map of the rescue that made the image")),
         opt::kWholeDevice.WithHelp(QStringLiteral("look through every sector of the source")),
         opt::kName, opt::kGeotag, opt::kSidecar, opt::kTz, opt::kNoPlaces, opt::kPlaceRadius,
         kKeepBroken, opt::kForce.WithHelp(QStringLiteral("replace existing files")), opt::kJson},
        SourceUse::Required,
        RunRecover,
    };
}

}  // namespace gpscard::cli
