/*
 * Opens a card for a command and lets it through only when sector 2 decodes to a Master-TOC that
 * passes HoldsLoggerCard. OpenPath does the work in steps: file type, access rights, device
 * session, reader, Master-TOC. OpenCard runs it on the named source, or on the removable drives in
 * turn until one succeeds; CardVerdict runs it silently and without a password prompt. A failed
 * step returns null with an exit status, and the OpenedCard built so far cleans up after itself.
 */
#include "cli/card_source.h"

#include <sys/stat.h>
#include <unistd.h>
#include <QFile>
#include <cerrno>
#include <cstring>

#include "cli/exit_codes.h"
#include "platform/core/platform_error.h"
#include "platform/dbus/udisks_drive_lister.h"
#include "tools/drive_search.h"

namespace gpscard::cli {
namespace {

QString SystemMessage(int error) { return QString::fromLocal8Bit(std::strerror(error)); }

// Returns the status so that a caller can report the refusal and set its exit status in one
// expression.
int NoPermission(const Messages& messages, const QString& why) {
    messages.Say(QStringLiteral("no permission to read it (%1)").arg(why));
    messages.SayPermissionRemedies();
    return kExitNoPermission;
}

// Opens `path` and reads sector 2. Nothing when that went wrong, said on
// stderr, with the exit status in `status`.
// `askService`: a device the user may not open is asked of udisks2, which
// may show a password prompt.
std::unique_ptr<OpenedCard> OpenPath(const QString& path, const Messages& messages, int& status,
                                     bool askService = true) {
    auto card = std::make_unique<OpenedCard>();
    card->name = path;
    const QByteArray name = QFile::encodeName(path);
    struct stat info {};
    // stat follows symbolic links, so a link to a block device is judged by the device it leads
    // to.
    if (::stat(name.constData(), &info) != 0) {
        messages.Say(QStringLiteral("cannot open it: %1").arg(SystemMessage(errno)));
        status = kExitFailed;
        return nullptr;
    }
    if (S_ISDIR(info.st_mode)) {
        messages.Say(QStringLiteral("is a folder, not a card image or a device"));
        status = kExitFailed;
        return nullptr;
    }
    // A FIFO would hold the program until someone writes to it.
    if (!S_ISREG(info.st_mode) && !S_ISBLK(info.st_mode)) {
        messages.Say(QStringLiteral("is neither a card image file nor a block device"));
        status = kExitFailed;
        return nullptr;
    }
    const bool device = S_ISBLK(info.st_mode);
    // A device that udisks2 may open is not tested here, since the user's own rights don't decide
    // the matter. Image files, and devices when the service is not to be asked, are refused early
    // with a precise reason.
    if ((!device || !askService) && ::access(name.constData(), R_OK) != 0) {
        // Copied at once, because later calls may overwrite errno before the message is made.
        const int error = errno;
        status =
            error == EACCES || error == EPERM
                ? NoPermission(messages, SystemMessage(error))
                : (messages.Say(QStringLiteral("cannot open it: %1").arg(SystemMessage(error))),
                   kExitFailed);
        return nullptr;
    }
    if (askService)
        card->device = std::make_unique<UdisksDeviceReader>();
    else
        card->device = std::make_unique<RawDeviceReader>();
    // One open for the whole command: a block device drops its cache at
    // every last close.
    card->device->BeginSession();
    try {
        // The reader works on the device it is handed, so the device has to be in place first and
        // to be released last.
        card->reader = CardReader::Open(path, *card->device);
    } catch (const PlatformError& error) {
        messages.Say(QStringLiteral("cannot open it"));
        status = kExitFailed;
        return nullptr;
    }
    SectorSource& source = card->reader->Source();
    std::array<uint8_t, kSectorSize> sector{};
    if (!source.ReadSector(kMasterTocSector, sector.data())) {
        // Asked before the size is looked at, so that a refused device gives the permission status
        // and not "is no card".
        if (const std::optional<QString> problem = card->device->TakeAccessProblem()) {
            status = NoPermission(messages, *problem);
            return nullptr;
        }
        // Sectors count from 1, so sector 2 is whole only when the source has at least two
        // sectors. When the length is unknown, the general message is used.
        const std::optional<int64_t> bytes = source.ByteCount();
        if (bytes && *bytes < 2 * kSectorSize)
            messages.Say(
                QStringLiteral("is no card: %1 bytes hold no Master-TOC (sector 2)").arg(*bytes));
        else
            messages.Say(QStringLiteral("cannot read sector 2, the Master-TOC"));
        status = kExitFailed;
        return nullptr;
    }
    card->toc = DecodeMasterToc(sector.data());
    // A readable sector 2 proves nothing yet, as any large enough file has one; the decoded values
    // have to pass this test as well.
    if (!HoldsLoggerCard(card->toc)) {
        messages.Say(QStringLiteral("is no logger card: its Master-TOC gives a size of %1, %2 "
                                    "bytes in use and %3 entries")
                         .arg(card->toc.VolumeSize)
                         .arg(card->toc.UsedBytes)
                         .arg(card->toc.EntryCount));
        status = kExitFailed;
        return nullptr;
    }
    return card;
}

}  // namespace

// Members are destroyed only after this body has run, so the reader is released by hand before the
// session ends. `device` is null when OpenPath gave up before creating it.
OpenedCard::~OpenedCard() {
    reader.reset();
    if (device) device->EndSession();
}

OpenResult OpenCard(CommandContext& context) {
    OpenResult result;
    if (!context.line.Has(QStringLiteral("auto"))) {
        // Without --auto there must be at least one operand; the caller has to make sure of that,
        // as first() needs a non-empty list.
        const QString path = context.line.operands.first();
        context.messages.SetSource(path);
        result.status = kExitDone;
        result.card = OpenPath(path, context.messages, result.status);
        return result;
    }
    // The window's drive search: the first drive whose Master-TOC shows a card.
    UdisksDriveLister lister;
    bool refused = false;
    for (const DriveItem& item : lister.List()) {
        if (item.kind != DriveKind::Removable) continue;
        // A drive without a card is normal during the search, so single failures stay silent and
        // one message at the end sums them up.
        const Messages quiet(nullptr);
        int status = kExitDone;
        std::unique_ptr<OpenedCard> card = OpenPath(item.devicePath, quiet, status);
        if (card) {
            context.messages.SetSource(item.devicePath);
            result.card = std::move(card);
            return result;
        }
        // One refusal is remembered across later drives: if one drive holds no card and another is
        // refused, the search ends with the permission status, since the card may be in the
        // refused one.
        refused = refused || status == kExitNoPermission;
    }
    if (refused) {
        context.messages.SayPlain(
            QStringLiteral("--auto: no readable drive holds a card, and some may not be read"));
        context.messages.SayPermissionRemedies();
        result.status = kExitNoPermission;
    } else {
        context.messages.SayPlain(QStringLiteral("--auto: no drive holds a card"));
        result.status = kExitFailed;
    }
    return result;
}

QString CardVerdict(const QString& devicePath) {
    const Messages quiet(nullptr);
    int status = kExitDone;
    // The last argument rules out the udisks2 reader, so a drive the user may not read fails at
    // the access test and shows as "no access".
    const std::unique_ptr<OpenedCard> card = OpenPath(devicePath, quiet, status, false);
    if (card) return QStringLiteral("yes");
    return status == kExitNoPermission ? QStringLiteral("no access") : QStringLiteral("no");
}

}  // namespace gpscard::cli
