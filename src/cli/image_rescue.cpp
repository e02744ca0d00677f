// image --map: a failing card rescued into an image, with a GNU ddrescue
// mapfile that tells what is done, so that the rescue can stop and go on,
// and ddrescue can take it over.
#include "cli/image_rescue.h"
#include "cli/sector_numbers.h"

#include <sys/stat.h>
#include <QFile>
#include <algorithm>
#include <cerrno>
#include <cstring>

#include "card/card_reader.h"
#include "card/rescue.h"
#include "card/rescue_loss.h"
#include "card/rescue_order.h"
#include "cli/card_source.h"
#include "cli/exit_codes.h"
#include "cli/options.h"
#include "cli/recover_hint.h"
#include "cli/rescue_files.h"
#include "platform/core/ansi.h"
#include "platform/core/json_line.h"

namespace gpscard::cli {
namespace {

QString SystemMessage() { return QString::fromLocal8Bit(std::strerror(errno)); }

// What stands under a path: nothing, a regular file of `size` bytes, or
// something else.
struct PathState {
    bool exists = false;
    bool regular = false;
    int64_t size = 0;
};
PathState StateOf(const QString& path) {
    struct stat info {};
    PathState state;
    if (::stat(QFile::encodeName(path).constData(), &info) != 0) return state;
    state.exists = true;
    state.regular = S_ISREG(info.st_mode);
    state.size = info.st_size;
    return state;
}

// The map to go on from, or a new one; the command ends (status 1, nothing
// changed) when the map and the image don't belong to this source or to
// each other.
RescueMap MapToGoOn(CommandContext& context, const QString& mapPath, const QString& imagePath,
                    int64_t sourceBytes) {
    const Messages& messages = context.messages;
    const PathState image = StateOf(imagePath);
    const PathState mapState = StateOf(mapPath);
    if (image.exists && !image.regular)
        messages.Fail(
            QStringLiteral("%1 is no regular file; a rescue writes into a file").arg(imagePath));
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
    std::optional<RescueMap> map = RescueMap::Parse(file.readAll(), &error);
    if (!map) messages.Fail(QStringLiteral("%1 is no mapfile: %2").arg(mapPath, error));
    if (map->Size() != sourceBytes)
        messages.Fail(QStringLiteral("%1 maps %2 bytes, but the source holds %3: it belongs to "
                                     "another card; nothing changed")
                          .arg(mapPath)
                          .arg(map->Size())
                          .arg(sourceBytes));
    int64_t finishedEnd = 0;
    for (const MapBlock& block : map->AllBlocks())
        if (block.status == BlockStatus::Finished) finishedEnd = block.pos + block.size;
    if (finishedEnd > 0 && (!image.exists || image.size < finishedEnd))
        messages.Fail(QStringLiteral("%1 calls bytes up to %2 rescued, but %3 %4: it belongs to "
                                     "another image; nothing changed")
                          .arg(mapPath)
                          .arg(finishedEnd)
                          .arg(imagePath, image.exists
                                              ? QStringLiteral("holds %1 bytes").arg(image.size)
                                              : QStringLiteral("does not exist")));
    if (image.size > sourceBytes)
        messages.Fail(QStringLiteral("%1 holds %2 bytes, more than the source's %3: it belongs to "
                                     "another card; nothing changed")
                          .arg(imagePath)
                          .arg(image.size)
                          .arg(sourceBytes));
    return *std::move(map);
}

// The entries the rescue did not get whole, on stdout (as JSON lines with
// --json); how many.
int TellLost(CommandContext& context, const QString& imagePath, const RescueMap& map) {
    const std::unique_ptr<ImageSectorSource> image = ImageSectorSource::Open(imagePath);
    const std::optional<std::vector<LostEntry>> lost =
        image ? LostEntries(*image, map) : std::nullopt;
    if (!lost) {
        context.messages.Say(QStringLiteral("the Master-TOC (sector %1) was not rescued: which "
                                            "entries are lost can't be told")
                                 .arg(kMasterTocDeviceSector));
        return 1;
    }
    const bool json = context.line.Has(opt::kJson);
    for (const LostEntry& e : *lost) {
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
    return static_cast<int>(lost->size());
}

int RetriesOf(CommandContext& context) {
    if (!context.line.Has(opt::kRetries)) return 0;
    bool ok = false;
    const int retries = context.line.Value(opt::kRetries).toInt(&ok);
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
    if (imagePath.isEmpty() || imagePath == QStringLiteral("-"))
        messages.FailUsage(QStringLiteral("'image --map' needs -o FILE.img (a file, not stdout)"),
                           QStringLiteral("image"));
    const int retries = RetriesOf(context);
    const std::unique_ptr<OpenedCard> card = OpenCard(context, true);
    SectorSource& source = card->reader->Source();
    const std::optional<int64_t> sourceBytes = source.ByteCount();
    if (!sourceBytes || *sourceBytes <= 0)
        messages.Fail(QStringLiteral("the size of the source can't be told"));
    RescueMap map = MapToGoOn(context, mapPath, imagePath, *sourceBytes);
    const std::unique_ptr<RescueImageFile> image = RescueImageFile::Open(imagePath);
    if (!image) messages.Fail(QStringLiteral("cannot open %1: %2").arg(imagePath, SystemMessage()));
    const std::vector<QString> heading = {
        QStringLiteral("Mapfile. Created by gpscard-cli image --map"),
        QStringLiteral("Source: %1 (%2 bytes)").arg(card->name).arg(*sourceBytes),
        QStringLiteral("Image: %1").arg(imagePath)};
    RescueProgress progress(context, *image, mapPath, heading);
    if (!progress.Save(map)) throw CommandExit{kExitFailed};

    Rescue rescue(source, map, *image, progress, {retries, context.line.Has(opt::kReverse)});
    TableOrder order(
        rescue, map, [&imagePath] { return ImageSectorSource::Open(imagePath); },
        context.line.Has(opt::kWholeDevice));
    const bool done = order.Copy() && order.Finish();
    const bool grown = image->Grow(order.ImageBytes());
    const bool saved = progress.Save(map);
    context.progress.Clear();
    if (rescue.WriteFailed() || !grown)
        messages.Fail(QStringLiteral("cannot write %1 (disk full?); the map %2 tells what is in it")
                          .arg(imagePath, mapPath));
    if (!done)
        messages.Fail(QStringLiteral("stopped; %1 tells what is done: the same command goes on "
                                     "from there")
                          .arg(mapPath),
                      kExitInterrupted);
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
    if (!saved) return kExitFailed;
    return missing > 0 || lost > 0 ? kExitProblems : kExitDone;
}

std::optional<RescueMap> RescueMapOption(CommandContext& context) {
    if (!context.line.Has(opt::kMap)) {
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
    if (!map) context.messages.FailPlain(QStringLiteral("%1 is no mapfile: %2").arg(path, error));
    return map;
}

bool TakeRescued(CommandContext& context, const RescueMap& map, const TocEntry& entry,
                 const QString& what, bool skipIncomplete, int& problems) {
    const std::optional<FileLoss> loss = FileLossOf(map, entry);
    if (!loss || loss->missing == 0) return true;
    context.messages.Say(QStringLiteral("%1: incomplete: %2 of its %3 bytes were not rescued; %4")
                             .arg(what)
                             .arg(loss->missing)
                             .arg(loss->bytes)
                             .arg(skipIncomplete ? QStringLiteral("left out (--skip-incomplete)")
                                                 : QStringLiteral("written with zeros there")));
    ++problems;
    return !skipIncomplete;
}

}  // namespace gpscard::cli
