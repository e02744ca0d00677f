#pragma once

#include <QString>
#include <vector>

#include "platform/core/drive_list.h"
#include "platform/dbus/udisks_client.h"

namespace gpscard {

// True for a drive that udisks2 calls removable or finds on USB or an SD/MMC
// host: such a drive can hold a card.
bool DriveCanHoldCard(const UdisksDriveFacts& drive);

// The drive list of /sys/block. Where the udisks2 service runs, its view of
// the drives tells which devices can hold a card; without the service,
// /sys/block alone decides. The item texts are the same either way.
class UdisksDriveLister : public SystemDriveLister {
public:
    explicit UdisksDriveLister(QString busAddress = {},
                               QString sysBlockDir = QStringLiteral("/sys/block"),
                               QString devDir = QStringLiteral("/dev"));
    std::vector<DriveItem> List() override;

private:
    UdisksClient udisks_;
    QString sysBlockDir_;
    QString devDir_;
};

}  // namespace gpscard
