/*
 * Finds and opens the card a command works on, from a path or by a search over the removable
 * drives. OpenPath does the work for every way in: it checks the path, starts a device session,
 * reads the Master-TOC and judges the card's structure, and returns either an OpenedCard or a
 * Refusal without printing. The callers decide what a Refusal means: OpenCard ends the command or
 * tries the next drive, OpenDriveCard hands the text back, and HoldsCard turns it into a yes, no
 * or unknown. The session lasts as long as the OpenedCard.
 */
#include "cli/card_source.h"

#include <sys/stat.h>
#include <unistd.h>
#include <QFile>
#include <cerrno>
#include <cstring>
#include <variant>

#include "card/card_structure.h"
#include "cli/exit_codes.h"
#include "cli/options.h"
#include "cli/sector_numbers.h"
#include "platform/core/platform_error.h"
#include "platform/dbus/udisks_drive_lister.h"

namespace gpscard::cli {
namespace {

// Worded to fit into brackets or a sentence, as the size of a source can be unknown.
QString SourceBytesText(std::optional<int64_t> bytes) {
    return bytes ? QStringLiteral("%1 bytes").arg(*bytes) : QStringLiteral("a size unknown");
}

// Which test of the card's structure failed, with the values it found.
QString CardFaultText(const MasterToc& toc, const CardStructure& structure,
                      std::optional<int64_t> bytes) {
    switch (structure.fault) {
        case CardFault::NoSize:
            return QStringLiteral("its Master-TOC gives a card size of 0 bytes");
        case CardFault::NoUsedBytes:
            return QStringLiteral("its Master-TOC gives 0 bytes in use");
        case CardFault::NoEntries:
            return QStringLiteral("its Master-TOC gives %1 entries").arg(toc.EntryCount);
        case CardFault::TocOutOfOrder:
            return QStringLiteral("its TOC would begin at sector %1 and end at sector %2")
                .arg(toc.TocBegin)
                .arg(toc.TocEnd);
        case CardFault::TocOutside:
            return QStringLiteral("its TOC would end at sector %1, past the end of the source (%2)")
                .arg(toc.TocEnd)
                .arg(SourceBytesText(bytes));
        case CardFault::TooManyEntries:
            return QStringLiteral(
                       "its Master-TOC gives %1 entries, more than its %2 TOC sector(s) "
                       "(%3 to %4) hold")
                .arg(toc.EntryCount)
                .arg(structure.tocSectors)
                .arg(toc.TocBegin)
                .arg(toc.TocEnd);
        // With 8 entries judged, 5 plausible and entry 3 the first bad one, this reads "only 5 of
        // its first 8 TOC entries", followed by the sectors entry 3 names.
        case CardFault::BadRecords:
            return QStringLiteral(
                       "only %1 of its first %2 TOC entries name sectors in order inside "
                       "the card (entry %3 names sectors %4 to %5)")
                .arg(structure.plausible)
                .arg(structure.judged)
                .arg(structure.firstBad)
                .arg(structure.firstBadEntry.StartSector)
                .arg(structure.firstBadEntry.EndSector);
        case CardFault::None:
            break;
    }
    return {};
}

QString SystemMessage(int error) { return QString::fromLocal8Bit(std::strerror(error)); }

// Why a path gives no card, for the caller to say or to pass by.
struct Refusal {
    // Callers branch on this: a permission refusal leads to the remedies and its own exit status,
    // any other to a plain failure.
    int status = kExitFailed;  // kExitNoPermission: `text` is the system's reason
    QString text;
};
using Opening = std::variant<std::unique_ptr<OpenedCard>, Refusal>;

// The permission text stays bare because FailNoPermission puts its own words around it; the other
// text is a complete phrase.
Refusal CannotOpen(int error) {
    if (error == EACCES || error == EPERM) return {kExitNoPermission, SystemMessage(error)};
    return {kExitFailed, QStringLiteral("cannot open it: %1").arg(SystemMessage(error))};
}

// Opens `path` and reads sector 2, the Master-TOC.
// `askService`: a device the user may not open is asked of udisks2, which
// may show a password prompt.
Opening OpenPath(const QString& path, bool askService = true, bool tocMayFail = false,
                 bool anyContent = false) {
    // Made before the checks, so a refusal from here on destroys it, and its destructor ends the
    // session if a device was set by then.
    auto card = std::make_unique<OpenedCard>();
    card->name = path;
    const QByteArray name = QFile::encodeName(path);
    struct stat info {};
    if (::stat(name.constData(), &info) != 0)
        return Refusal{kExitFailed, QStringLiteral("cannot open it: %1").arg(SystemMessage(errno))};
    if (S_ISDIR(info.st_mode))
        return Refusal{kExitFailed, QStringLiteral("is a folder, not a card image or a device")};
    // A FIFO would hold the program until someone writes to it.
    if (!S_ISREG(info.st_mode) && !S_ISBLK(info.st_mode))
        return Refusal{kExitFailed,
                       QStringLiteral("is neither a card image file nor a block device")};
    const bool device = S_ISBLK(info.st_mode);
    // A device is let through unchecked when the service may be asked, since udisks2 can open what
    // the user can't. An image file, or a device without the service, has to be readable already.
    if ((!device || !askService) && ::access(name.constData(), R_OK) != 0) return CannotOpen(errno);
    if (askService)
        card->device = std::make_unique<UdisksDeviceReader>();
    else
        card->device = std::make_unique<RawDeviceReader>();
    // One open for the whole command: a block device drops its cache at
    // every last close.
    card->device->BeginSession();
    try {
        card->reader = CardReader::Open(path, *card->device);
    } catch (const PlatformError& error) {
        return Refusal{kExitFailed, QStringLiteral("cannot open it")};
    }
    SectorSource& source = card->reader->Source();
    std::array<uint8_t, kSectorSize> sector{};
    // Reads use the source's sector number; the messages below name the same sector by its device
    // number.
    if (!source.ReadSector(kMasterTocSector, sector.data())) {
        // Asked before the size is looked at, so that a denied access is not reported as a bad
        // sector or a short source.
        if (const std::optional<QString> problem = card->device->TakeAccessProblem())
            return Refusal{kExitNoPermission, *problem};
        const std::optional<int64_t> bytes = source.ByteCount();
        // Two whole sectors, 1024 bytes, must be there for the Master-TOC to exist at all. The
        // card then goes out with tocRead false and its toc not filled from the source, so a
        // caller that allows this has to check tocRead first. A source of 1000 bytes is refused
        // even here.
        if (tocMayFail && bytes && *bytes >= 2 * kSectorSize) {
            card->tocRead = false;
            return card;
        }
        if (bytes && *bytes < 2 * kSectorSize)
            return Refusal{kExitFailed,
                           QStringLiteral("is no card: %1 bytes hold no Master-TOC (sector %2)")
                               .arg(*bytes)
                               .arg(kMasterTocDeviceSector)};
        return Refusal{
            kExitFailed,
            QStringLiteral("cannot read sector %1, the Master-TOC").arg(kMasterTocDeviceSector)};
    }
    card->toc = DecodeMasterToc(sector.data());
    card->tocSector = sector;
    const CardStructure structure = JudgeCardStructure(card->toc, source);
    // Content that is no logger card is handed over with its decoded toc, but shortSource is not
    // worked out, as a toc that failed the test gives no card size to measure against.
    if (structure.fault != CardFault::None && anyContent) return card;
    if (structure.fault != CardFault::None)
        return Refusal{kExitFailed, QStringLiteral("is no logger card: ") +
                                        CardFaultText(card->toc, structure, source.ByteCount())};
    card->shortSource = ShortSourceOf(card->toc, source);
    return card;
}

// Says the reason, then the remedies, and ends the command by an exception, which still runs the
// destructors on the way out.
[[noreturn]] void FailNoPermission(const Messages& messages, const QString& why) {
    messages.Say(QStringLiteral("no permission to read it (%1)").arg(why));
    messages.SayPermissionRemedies();
    throw CommandExit{kExitNoPermission};
}

// One problem line for a source shorter than its card; the command goes on
// with what the source holds and ends with the status for problems.
std::unique_ptr<OpenedCard> NoteShortSource(CommandContext& context,
                                            std::unique_ptr<OpenedCard> card) {
    // Passes the card through in either case, so the callers can return its result directly.
    if (card->shortSource) {
        context.messages.Say(
            QStringLiteral("short_source: the source holds %1 of the card's %2 bytes; it was "
                           "likely cut short")
                .arg(card->shortSource->held)
                .arg(card->shortSource->card));
        context.problems = true;
    }
    return card;
}

}  // namespace

// The reader works through the device, so it goes first, while the session is still open. The
// device is null when the path was refused before one was made.
OpenedCard::~OpenedCard() {
    reader.reset();
    if (device) device->EndSession();
}

// Without --auto or --card the path is the first operand, so the caller must have made sure there
// is one.
std::unique_ptr<OpenedCard> OpenCard(CommandContext& context, bool tocMayFail, bool anyContent) {
    const Messages& messages = context.messages;
    if (!context.line.Has(opt::kAuto)) {
        const QString path = context.line.Has(opt::kCard) ? context.line.Value(opt::kCard)
                                                          : context.line.operands.first();
        // Set before opening, so that the messages about a refusal already belong to this path.
        context.messages.SetSource(path);
        // anyContent implies tocMayFail: a caller that takes any content also takes a source whose
        // sector 2 can't be read.
        Opening opening = OpenPath(path, true, tocMayFail || anyContent, anyContent);
        if (auto* card = std::get_if<std::unique_ptr<OpenedCard>>(&opening))
            return NoteShortSource(context, std::move(*card));
        const Refusal& refusal = std::get<Refusal>(opening);
        if (refusal.status == kExitNoPermission) FailNoPermission(messages, refusal.text);
        // Relied on not to return, as the code below is the search for --auto.
        messages.Fail(refusal.text, refusal.status);
    }
    // The window's drive search: the first drive whose Master-TOC shows a card.
    UdisksDriveLister lister;
    // Remembers whether a drive was passed by for lack of permission, which decides between the
    // two endings after the loop.
    bool refused = false;
    for (const DriveItem& item : lister.List()) {
        if (item.kind != DriveKind::Removable) continue;
        // With the default arguments a drive must hold a sound card to be taken, and a password
        // prompt may appear for each drive tried.
        Opening opening = OpenPath(item.devicePath);
        if (auto* card = std::get_if<std::unique_ptr<OpenedCard>>(&opening)) {
            // Set only now, so that drives passed by are never named as the source.
            context.messages.SetSource(item.devicePath);
            return NoteShortSource(context, std::move(*card));
        }
        refused = refused || std::get<Refusal>(opening).status == kExitNoPermission;
    }
    // "No drive holds a card" can be said only if every removable drive could be looked at. After
    // one denied drive the command ends with the permission status and the remedies instead.
    if (!refused) messages.FailPlain(QStringLiteral("--auto: no drive holds a card"));
    messages.SayPlain(
        QStringLiteral("--auto: no readable drive holds a card, and some may not be read"));
    messages.SayPermissionRemedies();
    throw CommandExit{kExitNoPermission};
}

// Prints nothing about a refusal: a null result comes with the reason in `why`, which is left
// alone on success.
std::unique_ptr<OpenedCard> OpenDriveCard(CommandContext& context, const QString& devicePath,
                                          QString& why) {
    Opening opening = OpenPath(devicePath);
    if (auto* card = std::get_if<std::unique_ptr<OpenedCard>>(&opening)) {
        context.messages.SetSource(devicePath);
        return NoteShortSource(context, std::move(*card));
    }
    why = std::get<Refusal>(opening).text;
    return nullptr;
}

// Never asks the service, so no password prompt can appear. An empty result means the drive could
// not be looked at for lack of permission, which is not the same as false. A card that was opened
// is closed again on return.
std::optional<bool> HoldsCard(const QString& devicePath) {
    const Opening opening = OpenPath(devicePath, false);
    if (std::holds_alternative<std::unique_ptr<OpenedCard>>(opening)) return true;
    if (std::get<Refusal>(opening).status == kExitNoPermission) return std::nullopt;
    return false;
}

}  // namespace gpscard::cli
