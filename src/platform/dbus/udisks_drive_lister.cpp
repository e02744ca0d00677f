/*
 * Combines the block devices under sysBlockDir with udisks2's view of their drives, asking the
 * service anew on each List and handing its answers to ListBlockDrives through a per-device
 * callback.
 */
#include "platform/dbus/udisks_drive_lister.h"

namespace gpscard {

bool DriveCanHoldCard(const UdisksDriveFacts& drive) {
    return drive.removable || drive.connectionBus == QStringLiteral("usb") ||
           drive.connectionBus == QStringLiteral("sdio");
}

UdisksDriveLister::UdisksDriveLister(QString busAddress, QString sysBlockDir, QString devDir)
    : udisks_(std::move(busAddress)),
      sysBlockDir_(std::move(sysBlockDir)),
      devDir_(std::move(devDir)) {}

std::vector<DriveItem> UdisksDriveLister::List() {
    const std::optional<QHash<QString, UdisksDriveFacts>> drives = udisks_.DriveFacts();
    if (!drives) return ListBlockDrives(sysBlockDir_, devDir_);
    return ListBlockDrives(sysBlockDir_, devDir_,
                           [&drives](const QString& devicePath) -> std::optional<bool> {
                               const auto it = drives->constFind(devicePath);
                               // No answer, as opposed to false: the service named no drive for
                               // this path.
                               if (it == drives->cend()) return std::nullopt;
                               return DriveCanHoldCard(*it);
                           });
}

}  // namespace gpscard
