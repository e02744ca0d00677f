#include "cli/card_source.h"

#include <sys/stat.h>
#include <unistd.h>
#include <QFile>
#include <cerrno>
#include <cstring>
#include <variant>

#include "cli/exit_codes.h"
#include "cli/options.h"
#include "platform/core/platform_error.h"
#include "platform/dbus/udisks_drive_lister.h"
#include "tools/drive_search.h"

namespace gpscard::cli {
namespace {

QString SystemMessage(int error) { return QString::fromLocal8Bit(std::strerror(error)); }

// Why a path gives no card, for the caller to say or to pass by.
struct Refusal {
    int status = kExitFailed;  // kExitNoPermission: `text` is the system's reason
    QString text;
};
using Opening = std::variant<std::unique_ptr<OpenedCard>, Refusal>;

Refusal CannotOpen(int error) {
    if (error == EACCES || error == EPERM) return {kExitNoPermission, SystemMessage(error)};
    return {kExitFailed, QStringLiteral("cannot open it: %1").arg(SystemMessage(error))};
}

// Opens `path` and reads sector 2, the Master-TOC.
// `askService`: a device the user may not open is asked of udisks2, which
// may show a password prompt.
Opening OpenPath(const QString& path, bool askService = true) {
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
    if (!source.ReadSector(kMasterTocSector, sector.data())) {
        if (const std::optional<QString> problem = card->device->TakeAccessProblem())
            return Refusal{kExitNoPermission, *problem};
        const std::optional<int64_t> bytes = source.ByteCount();
        if (bytes && *bytes < 2 * kSectorSize)
            return Refusal{
                kExitFailed,
                QStringLiteral("is no card: %1 bytes hold no Master-TOC (sector 2)").arg(*bytes)};
        return Refusal{kExitFailed, QStringLiteral("cannot read sector 2, the Master-TOC")};
    }
    card->toc = DecodeMasterToc(sector.data());
    if (!HoldsLoggerCard(card->toc))
        return Refusal{kExitFailed, QStringLiteral("is no logger card: its Master-TOC gives a "
                                                   "size of %1, %2 bytes in use and %3 entries")
                                        .arg(card->toc.VolumeSize)
                                        .arg(card->toc.UsedBytes)
                                        .arg(card->toc.EntryCount)};
    return card;
}

[[noreturn]] void FailNoPermission(const Messages& messages, const QString& why) {
    messages.Say(QStringLiteral("no permission to read it (%1)").arg(why));
    messages.SayPermissionRemedies();
    throw CommandExit{kExitNoPermission};
}

}  // namespace

OpenedCard::~OpenedCard() {
    reader.reset();
    if (device) device->EndSession();
}

std::unique_ptr<OpenedCard> OpenCard(CommandContext& context) {
    const Messages& messages = context.messages;
    if (!context.line.Has(opt::kAuto)) {
        const QString path = context.line.operands.first();
        context.messages.SetSource(path);
        Opening opening = OpenPath(path);
        if (auto* card = std::get_if<std::unique_ptr<OpenedCard>>(&opening))
            return std::move(*card);
        const Refusal& refusal = std::get<Refusal>(opening);
        if (refusal.status == kExitNoPermission) FailNoPermission(messages, refusal.text);
        messages.Fail(refusal.text, refusal.status);
    }
    // The window's drive search: the first drive whose Master-TOC shows a card.
    UdisksDriveLister lister;
    bool refused = false;
    for (const DriveItem& item : lister.List()) {
        if (item.kind != DriveKind::Removable) continue;
        Opening opening = OpenPath(item.devicePath);
        if (auto* card = std::get_if<std::unique_ptr<OpenedCard>>(&opening)) {
            context.messages.SetSource(item.devicePath);
            return std::move(*card);
        }
        refused = refused || std::get<Refusal>(opening).status == kExitNoPermission;
    }
    if (!refused) messages.FailPlain(QStringLiteral("--auto: no drive holds a card"));
    messages.SayPlain(
        QStringLiteral("--auto: no readable drive holds a card, and some may not be read"));
    messages.SayPermissionRemedies();
    throw CommandExit{kExitNoPermission};
}

QString CardVerdict(const QString& devicePath) {
    const Opening opening = OpenPath(devicePath, false);
    if (std::holds_alternative<std::unique_ptr<OpenedCard>>(opening)) return QStringLiteral("yes");
    return std::get<Refusal>(opening).status == kExitNoPermission ? QStringLiteral("no access")
                                                                  : QStringLiteral("no");
}

}  // namespace gpscard::cli
