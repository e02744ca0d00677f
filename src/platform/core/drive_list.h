#pragma once

#include <QString>
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

namespace gpscard {

enum class DriveKind { Removable, Fixed, CdRom, Ram, Network };

// One item of the drive selector. Its text is what the sector source opens:
// a device that can hold a card shows as its path alone ("/dev/sdb"); every
// other device shows its path, a blank and its lower-cased model or label in
// brackets ("/dev/sda [samsung ssd]"), which names nothing that can be opened.
struct DriveItem {
    QString text;
    DriveKind kind = DriveKind::Fixed;
    QString devicePath;  // "/dev/sdb", also for items whose text has a suffix
};

// What /sys/block tells of a device beside the drive selector's text.
struct DriveFacts {
    QString model;                     // as the device names itself, blanks trimmed
    std::optional<int64_t> sizeBytes;  // the capacity the kernel reports
    // The card's own serial, where the card is an SD or MMC card in an SD/MMC
    // host (the one serial that travels with the card); empty elsewhere.
    QString cardSerial;
};
// Facts of the device at `devicePath` ("/dev/sdb"), found by its name.
DriveFacts ReadDriveFacts(const QString& devicePath,
                          const QString& sysBlockDir = QStringLiteral("/sys/block"));

// Says whether the device at a path ("/dev/sdb") can hold a card, where
// something knows better than /sys/block; nothing where it doesn't.
using CardVerdict = std::function<std::optional<bool>(const QString& devicePath)>;

// Builds the items from a /sys/block tree, in name order. Where `verdict`
// gives an answer it decides which devices can hold a card (optical drives
// never can); elsewhere the tree's attributes do.
std::vector<DriveItem> ListBlockDrives(const QString& sysBlockDir = QStringLiteral("/sys/block"),
                                       const QString& devDir = QStringLiteral("/dev"),
                                       const CardVerdict& verdict = {});

// Index of the item of the whole-disk device that holds `path` (a partition
// counts as its disk); -1 when none does.
int FindDriveOfPath(const std::vector<DriveItem>& items, const QString& path,
                    const QString& sysDevBlockDir = QStringLiteral("/sys/dev/block"));

// The drive list as the form gets it.
class DriveLister {
public:
    virtual ~DriveLister() = default;
    virtual std::vector<DriveItem> List() = 0;
    // The item selected at start: the one of the current directory's device.
    virtual int InitialIndex(const std::vector<DriveItem>& items) = 0;
};

class SystemDriveLister : public DriveLister {
public:
    std::vector<DriveItem> List() override;
    int InitialIndex(const std::vector<DriveItem>& items) override;
};

}  // namespace gpscard
