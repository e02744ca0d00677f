// image --map: a failing card rescued into an image, with a GNU ddrescue
// mapfile that tells what is done, so that the rescue can stop and go on,
// and ddrescue can take it over.
#include "cli/image_rescue.h"
#include "cli/sector_numbers.h"

#include <sys/stat.h>
#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>

#include "card/card_reader.h"
#include "card/rescue.h"
#include "card/rescue_identity.h"
#include "card/rescue_loss.h"
#include "card/rescue_order.h"
#include "cli/card_source.h"
#include "cli/exit_codes.h"
#include "cli/options.h"
#include "cli/recover_hint.h"
#include "cli/rescue_files.h"
#include "platform/core/ansi.h"
#include "platform/core/drive_list.h"
#include "platform/core/json_line.h"

namespace gpscard::cli {
namespace {

// Reads errno, so it has to be called right after the failing system call, before another call can
// overwrite it.
QString SystemMessage() { return QString::fromLocal8Bit(std::strerror(errno)); }

// What stands under a path: nothing, a regular file of `size` bytes, or
// something else.
struct PathState {
    // The defaults describe a path with nothing under it; the other two fields mean something only
    // when `exists` is true.
    bool exists = false;
    bool regular = false;
    int64_t size = 0;
};
PathState StateOf(const QString& path) {
    struct stat info {};
    PathState state;
    // stat follows symbolic links, so a link to a regular file counts as regular. When the call
    // fails, the state stays "does not exist" with size 0.
    if (::stat(QFile::encodeName(path).constData(), &info) != 0) return state;
    state.exists = true;
    state.regular = S_ISREG(info.st_mode);
    state.size = info.st_size;
    return state;
}

// The card as it reads now: its Master-TOC when sector 2 could be read, and
// its own serial where it is an SD or MMC card.
RescueIdentity IdentityNow(const OpenedCard& card) {
    // A part that can't be learned stays empty: no hash when the Master-TOC was not read, no
    // serial when the source is an image file.
    RescueIdentity identity;
    if (card.tocRead) identity.masterTocSha256 = SectorSha256(card.tocSector.data());
    // The path is resolved first, so that a link to the device leads to the drive's real name.
    if (card.reader->Source().IsDrive())
        identity.serial = ReadDriveFacts(QFileInfo(card.name).canonicalFilePath()).cardSerial;
    return identity;
}

// The map and the image must be of the card being read: the identity the map
// records, the Master-TOC the image holds, and the finished sectors of the
// image where both sides can be read. Ends the command otherwise (status 1,
// nothing changed).
void CheckSameCard(CommandContext& context, OpenedCard& card, const RescueIdentity& now,
                   const QString& mapPath, const QByteArray& mapText, const QString& imagePath,
                   const RescueMap& map) {
    const Messages& messages = context.messages;
    // A damaged identity line ends the command, while a map without one is allowed, as a map from
    // ddrescue itself would be; then only the sector comparison further down can tell the cards
    // apart.
    const RecordedIdentity recorded = IdentityOfMap(mapText);
    if (recorded.damaged)
        messages.Fail(QStringLiteral("%1: its source identity line is damaged, so which card it "
                                     "belongs to can't be told; nothing changed")
                          .arg(mapPath));
    if (recorded.identity) {
        const QString differs = IdentityDifference(*recorded.identity, now);
        if (!differs.isEmpty())
            messages.Fail(QStringLiteral("%1 belongs to another card: %2 differs from the one it "
                                         "records; nothing changed")
                              .arg(mapPath, differs));
    }
    const std::unique_ptr<ImageSectorSource> image = ImageSectorSource::Open(imagePath);
    // Without an image there is nothing to compare. MapToGoOn has by then refused a map that calls
    // bytes finished while the image is missing.
    if (!image) return;
    std::array<uint8_t, kSectorSize> sector{};
    // Compares only when there is something to compare: the map records a hash, calls the whole
    // sector rescued, and the image gives the sector. Sectors count from 1, hence the minus 1 for
    // the offset: sector 3 starts at byte 1024. Without the Missing test, a sector not yet rescued
    // would look like another card's.
    if (recorded.identity && !recorded.identity->masterTocSha256.isEmpty() &&
        map.Missing((kMasterTocSector - 1) * kSectorSize, kSectorSize) == 0 &&
        image->ReadSector(kMasterTocSector, sector.data()) &&
        SectorSha256(sector.data()) != recorded.identity->masterTocSha256)
        messages.Fail(QStringLiteral("%1 holds another Master-TOC than the map %2 records: it "
                                     "belongs to another rescue; nothing changed")
                          .arg(imagePath, mapPath));
    // The sector of the last entry's record. An entry count of 0 is raised to 1 so that
    // LocateEntry gets a valid entry number; with the Master-TOC unread the count is unknown, and
    // its own sector is used instead.
    const int64_t lastTocSector =
        card.tocRead ? int64_t{LocateEntry(std::max(card.toc.EntryCount, 1)).sector}
                     : int64_t{kMasterTocSector};
    // Catches a mix-up even when the map records no identity, as it goes by the contents of source
    // and image.
    if (const std::optional<int64_t> differing =
            FirstDifferingSector(card.reader->Source(), *image, map, lastTocSector))
        messages.Fail(QStringLiteral("sector %1 of %2 differs from the source's, though %3 calls "
                                     "it rescued: they belong to another card; nothing changed")
                          .arg(DeviceSector(*differing))
                          .arg(imagePath, mapPath));
}

// The map to go on from, or a new one; the command ends (status 1, nothing
// changed) when the map and the image don't belong to this source or to
// each other.
RescueMap MapToGoOn(CommandContext& context, const QString& mapPath, const QString& imagePath,
                    int64_t sourceBytes, OpenedCard& card, const RescueIdentity& now) {
    const Messages& messages = context.messages;
    // The checks from here on run from cheap to costly, and none of them writes anything; that is
    // what lets each message say that nothing was changed.
    const PathState image = StateOf(imagePath);
    const PathState mapState = StateOf(mapPath);
    if (image.exists && !image.regular)
        messages.Fail(
            QStringLiteral("%1 is no regular file; a rescue writes into a file").arg(imagePath));
    // With neither file there, a new rescue begins. An image alone is refused, because nothing
    // tells which of its bytes are good and going on could overwrite them.
    if (!mapState.exists) {
        if (image.exists)
            messages.Fail(QStringLiteral("%1 exists and its map %2 does not: a rescue goes on only "
                                         "with the map it wrote; nothing changed")
                              .arg(imagePath, mapPath));
        return RescueMap(sourceBytes);
    }
    QFile file(mapPath);
    if (!file.open(QIODevice::ReadOnly))
        messages.Fail(
            QStringLiteral("cannot read the map %1: %2").arg(mapPath, file.errorString()));
    QString error;
    const QByteArray mapText = file.readAll();
    std::optional<RescueMap> map = RescueMap::Parse(mapText, &error);
    if (!map) messages.Fail(QStringLiteral("%1 is no mapfile: %2").arg(mapPath, error));
    // A map covers the source exactly, so a different size rules this source out before any sector
    // is read.
    if (map->Size() != sourceBytes)
        messages.Fail(QStringLiteral("%1 maps %2 bytes, but the source holds %3: it belongs to "
                                     "another card; nothing changed")
                          .arg(mapPath)
                          .arg(map->Size())
                          .arg(sourceBytes));
    // The end of the last finished block; the loop keeps the latest one it meets, so it relies on
    // the blocks coming in ascending order. Blocks finished at 0 to 4096 and 8192 to 12288 give
    // 12288, and an image of 10000 bytes is then refused.
    int64_t finishedEnd = 0;
    for (const MapBlock& block : map->AllBlocks())
        if (block.status == BlockStatus::Finished) finishedEnd = block.pos + block.size;
    // A map with nothing finished may go without an image: a rescue that stopped before its first
    // good read can still go on.
    if (finishedEnd > 0 && (!image.exists || image.size < finishedEnd))
        messages.Fail(QStringLiteral("%1 calls bytes up to %2 rescued, but %3 %4: it belongs to "
                                     "another image; nothing changed")
                          .arg(mapPath)
                          .arg(finishedEnd)
                          .arg(imagePath, image.exists
                                              ? QStringLiteral("holds %1 bytes").arg(image.size)
                                              : QStringLiteral("does not exist")));
    // A shorter image is normal, as it grows during the rescue; a longer one can't have come from
    // this source.
    if (image.size > sourceBytes)
        messages.Fail(QStringLiteral("%1 holds %2 bytes, more than the source's %3: it belongs to "
                                     "another card; nothing changed")
                          .arg(imagePath)
                          .arg(image.size)
                          .arg(sourceBytes));
    // Comes last because it reads from the card, which may be failing; a mismatch in the sizes has
    // ended the command by now.
    CheckSameCard(context, card, now, mapPath, mapText, imagePath, *map);
    return *std::move(map);
}

// The entries the rescue did not get whole, on stdout (as JSON lines with
// --json); how many.
int TellLost(CommandContext& context, const QString& imagePath, const RescueMap& map) {
    // Works on the image just written, not on the card, so telling the losses puts no more reads
    // on failing hardware.
    const std::unique_ptr<ImageSectorSource> image = ImageSectorSource::Open(imagePath);
    const std::optional<std::vector<LostEntry>> lost =
        image ? LostEntries(*image, map) : std::nullopt;
    // Also taken when the image can't be opened. The 1 returned stands for an unknown number of
    // lost entries and keeps the exit status from being kExitDone.
    if (!lost) {
        context.messages.Say(QStringLiteral("the Master-TOC (sector %1) was not rescued: which "
                                            "entries are lost can't be told")
                                 .arg(kMasterTocDeviceSector));
        return 1;
    }
    const bool json = context.line.Has(opt::kJson);
    for (const LostEntry& e : *lost) {
        // Without its record the entry's folder, name and size are unknown, so only its number and
        // its TOC sector can be told.
        if (e.recordLost) {
            context.out.Line(json ? JsonLine()
                                        .Int("n", e.n)
                                        .Text("status", QStringLiteral("record_lost"))
                                        .Int("toc_sector", DeviceSector(LocateEntry(e.n).sector))
                                        .Done()
                                  : QStringLiteral("entry %1: record_lost: its TOC sector %2 was "
                                                   "not rescued")
                                        .arg(e.n)
                                        .arg(DeviceSector(LocateEntry(e.n).sector))
                                        .toUtf8());
            continue;
        }
        const QString folder = FromAnsi(e.entry.FolderName);
        const QString name = FromAnsi(e.entry.FileName);
        context.out.Line(json ? JsonLine()
                                    .Int("n", e.n)
                                    .Text("status", QStringLiteral("incomplete"))
                                    .Text("folder", folder)
                                    .Text("file", name)
                                    .Int("bytes", e.loss.bytes)
                                    .Int("missing_bytes", e.loss.missing)
                                    .Done()
                              : QStringLiteral("entry %1 %2/%3: incomplete: %4 of %5 bytes missing")
                                    .arg(e.n)
                                    .arg(folder, name)
                                    .arg(e.loss.missing)
                                    .arg(e.loss.bytes)
                                    .toUtf8());
    }
    // Lost records and incomplete files count alike; the caller only tests whether the number is
    // above 0.
    return static_cast<int>(lost->size());
}

int RetriesOf(CommandContext& context) {
    if (!context.line.Has(opt::kRetries)) return 0;
    bool ok = false;
    const int retries = context.line.Value(opt::kRetries).toInt(&ok);
    // Text that is no number, a value too large for int and a negative count all end here; 0 is
    // valid and means the same as leaving the option out.
    if (!ok || retries < 0)
        context.messages.FailUsage(QStringLiteral("--retries takes a count from 0 on"),
                                   QStringLiteral("image"));
    return retries;
}

}  // namespace

int RunImageRescue(CommandContext& context) {
    const Messages& messages = context.messages;
    const QString imagePath = context.line.Value(opt::kOutput);
    const QString mapPath = context.line.Value(opt::kMap);
    // Checked before the card is opened: a rescue goes back into its image and reads it again,
    // which stdout can't offer.
    if (imagePath.isEmpty() || imagePath == QStringLiteral("-"))
        messages.FailUsage(QStringLiteral("'image --map' needs -o FILE.img (a file, not stdout)"),
                           QStringLiteral("image"));
    const int retries = RetriesOf(context);
    const std::unique_ptr<OpenedCard> card = OpenCard(context, true);
    SectorSource& source = card->reader->Source();
    const std::optional<int64_t> sourceBytes = source.ByteCount();
    if (!sourceBytes || *sourceBytes <= 0)
        messages.Fail(QStringLiteral("the size of the source can't be told"));
    const RescueIdentity identity = IdentityNow(*card);
    // Must come before the image file is opened for the rescue, since a refusal promises that
    // nothing was changed.
    RescueMap map = MapToGoOn(context, mapPath, imagePath, *sourceBytes, *card, identity);
    const std::unique_ptr<RescueImageFile> image = RescueImageFile::Open(imagePath);
    if (!image) messages.Fail(QStringLiteral("cannot open %1: %2").arg(imagePath, SystemMessage()));
    const std::vector<QString> heading = {
        QStringLiteral("Mapfile. Created by gpscard-cli image --map"),
        QStringLiteral("Source: %1 (%2 bytes)").arg(card->name).arg(*sourceBytes),
        QStringLiteral("Image: %1").arg(imagePath)};
    RescueProgress progress(context, *image, mapPath, heading, identity);
    // The map is saved before the first byte is rescued. The image file may exist from here on,
    // and MapToGoOn refuses an image without its map, so an early stop would otherwise leave a
    // rescue that can't go on.
    if (!progress.Save(map)) throw CommandExit{kExitFailed};

    Rescue rescue(source, map, *image, progress, {retries, context.line.Has(opt::kReverse)});
    // The order gets a way to open the image, not an open one, so it can read back what has been
    // rescued by then. The lambda holds imagePath by reference, which outlives `order`.
    TableOrder order(
        rescue, map, [&imagePath] { return ImageSectorSource::Open(imagePath); },
        context.line.Has(opt::kWholeDevice));
    // Finish runs only if Copy went through; `done` is false when either of them ended early.
    const bool done = order.Copy() && order.Finish();
    // Growing the image and saving the map happen also after a stop or a failed write, so that
    // both files are left in a state the next run can go on from.
    const bool grown = image->Grow(order.ImageBytes());
    const bool saved = progress.Save(map);
    context.progress.Clear();
    // Tested before `done`, because a failed write can end the rescue early too and would then be
    // reported as a mere stop.
    if (rescue.WriteFailed() || !grown)
        messages.Fail(QStringLiteral("cannot write %1 (disk full?); the map %2 tells what is in it")
                          .arg(imagePath, mapPath));
    if (!done)
        messages.Fail(QStringLiteral("stopped; %1 tells what is done: the same command goes on "
                                     "from there")
                          .arg(mapPath),
                      kExitInterrupted);
    // Measured over the image's extent, not the whole source: with an extent of 1000000 bytes and
    // 4096 missing, the summary says 995904 of 1000000 rescued.
    const int64_t missing = map.Missing(0, order.ImageBytes());
    messages.Say(QStringLiteral("wrote %1: %2 of %3 bytes rescued, %4 bad in %5 areas; map %6")
                     .arg(imagePath)
                     .arg(order.ImageBytes() - missing)
                     .arg(order.ImageBytes())
                     .arg(map.BytesOf(BlockStatus::BadSector))
                     .arg(map.AreasOf(BlockStatus::BadSector))
                     .arg(mapPath));
    const int lost = TellLost(context, imagePath, map);
    if (const std::unique_ptr<ImageSectorSource> rescued = ImageSectorSource::Open(imagePath))
        SayRecoverHint(messages, *rescued, &map,
                       QStringLiteral("--map %1 %2").arg(mapPath, imagePath));
    // A map that could not be saved outweighs the result of the rescue: without it the same
    // command can't go on from here.
    if (!saved) return kExitFailed;
    // Lost entries are asked for separately, as TellLost also returns 1 when it can't tell which
    // they are.
    return missing > 0 || lost > 0 ? kExitProblems : kExitDone;
}

std::optional<RescueMap> RescueMapOption(CommandContext& context) {
    if (!context.line.Has(opt::kMap)) {
        // --skip-incomplete means nothing without a map to say what is incomplete, so it is
        // refused instead of ignored.
        if (context.line.Has(opt::kSkipIncomplete))
            context.messages.FailUsage(QStringLiteral("--skip-incomplete goes with --map"),
                                       QStringLiteral("extract"));
        return std::nullopt;
    }
    const QString path = context.line.Value(opt::kMap);
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        context.messages.FailPlain(
            QStringLiteral("cannot read the map %1: %2").arg(path, file.errorString()));
    QString error;
    std::optional<RescueMap> map = RescueMap::Parse(file.readAll(), &error);
    // A file that doesn't parse ends the command, so an empty result always means that no --map
    // was given.
    if (!map) context.messages.FailPlain(QStringLiteral("%1 is no mapfile: %2").arg(path, error));
    return map;
}

bool TakeRescued(CommandContext& context, const RescueMap& map, const TocEntry& entry,
                 const QString& what, bool skipIncomplete, int& problems) {
    const std::optional<FileLoss> loss = FileLossOf(map, entry);
    // An entry whose loss can't be worked out is taken like a whole one, without a message.
    if (!loss || loss->missing == 0) return true;
    context.messages.Say(QStringLiteral("%1: incomplete: %2 of its %3 bytes were not rescued; %4")
                             .arg(what)
                             .arg(loss->missing)
                             .arg(loss->bytes)
                             .arg(skipIncomplete ? QStringLiteral("left out (--skip-incomplete)")
                                                 : QStringLiteral("written with zeros there")));
    // Counted whether the file is left out or written with zeros: either way the output lacks
    // something. The result says whether the caller should write the file.
    ++problems;
    return !skipIncomplete;
}

}  // namespace gpscard::cli
