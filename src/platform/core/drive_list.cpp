/*
 * Lists block devices from the sysfs tree and sorts out which can hold a card. ListBlockDrives
 * walks the tree and asks the caller's verdict first, then the device's attributes, and words each
 * item to match. FindDriveOfPath goes the other way, from a path through its device number to an
 * item of such a list. The directories are parameters with the system's as defaults, so the same
 * code runs on any tree laid out alike. Unreadable attributes count as empty and raise nothing.
 */
#include "platform/core/drive_list.h"

#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <algorithm>

namespace gpscard {
namespace {

// A small sysfs attribute, trimmed; empty when it can't be read.
QString ReadAttribute(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return {};
    // sysfs ends a value with a newline; untrimmed, the comparisons with "1", "0" or "SD" would
    // fail.
    return QString::fromUtf8(file.read(4096)).trimmed();
}

bool IsRamLike(const QString& name) {
    return name.startsWith(QStringLiteral("loop")) || name.startsWith(QStringLiteral("ram")) ||
           name.startsWith(QStringLiteral("zram"));
}

// Optical drives report themselves as removable, yet they never hold a card.
bool IsCdRom(const QString& name) { return name.startsWith(QStringLiteral("sr")); }

// Card readers: removable media, SD/MMC hosts (whose `removable` often reads 0
// for SD cards) and anything hanging off USB.
bool CanHoldCard(const QString& entryPath, const QString& name) {
    // Must come before the `removable` test, which an optical drive would pass.
    if (IsCdRom(name)) return false;
    if (ReadAttribute(entryPath + QStringLiteral("/removable")) == QStringLiteral("1")) return true;
    if (name.startsWith(QStringLiteral("mmcblk"))) return true;
    const QString type = ReadAttribute(entryPath + QStringLiteral("/device/type"));
    if (type == QStringLiteral("SD") || type == QStringLiteral("MMC")) return true;
    // The entry is a link into the device tree, and only its resolved path shows the bus, with a
    // part such as "usb1". A path that doesn't resolve is empty and gives false.
    return QFileInfo(entryPath).canonicalFilePath().contains(QStringLiteral("/usb"));
}

DriveKind KindOfFixedName(const QString& name) {
    if (IsCdRom(name)) return DriveKind::CdRom;
    if (IsRamLike(name)) return DriveKind::Ram;
    return DriveKind::Fixed;
}

}  // namespace

DriveFacts ReadDriveFacts(const QString& devicePath, const QString& sysBlockDir) {
    const QString entryPath = sysBlockDir + u'/' + QFileInfo(devicePath).fileName();
    DriveFacts facts;
    facts.model = ReadAttribute(entryPath + QStringLiteral("/device/model"));
    bool sized = false;
    // An empty or malformed attribute leaves `sized` false, so the capacity stays unset and is not
    // mistaken for 0. 2048 sectors make 1048576 bytes.
    const qint64 sectors = ReadAttribute(entryPath + QStringLiteral("/size")).toLongLong(&sized);
    if (sized) facts.sizeBytes = sectors * 512;  // sysfs counts 512-byte units on every device
    const QString type = ReadAttribute(entryPath + QStringLiteral("/device/type"));
    if (type == QStringLiteral("SD") || type == QStringLiteral("MMC"))
        facts.cardSerial = ReadAttribute(entryPath + QStringLiteral("/device/serial"));
    return facts;
}

std::vector<DriveItem> ListBlockDrives(const QString& sysBlockDir, const QString& devDir,
                                       const CardVerdict& verdict) {
    QStringList names = QDir(sysBlockDir).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    // Order by character, so "sdaa" comes before "sdb".
    std::sort(names.begin(), names.end());

    std::vector<DriveItem> items;
    for (const QString& name : names) {
        const QString entryPath = sysBlockDir + u'/' + name;
        if (IsRamLike(name) &&
            ReadAttribute(entryPath + QStringLiteral("/size")) == QStringLiteral("0"))
            continue;  // an unattached loop or RAM device

        DriveItem item;
        item.devicePath = devDir + u'/' + name;
        // An empty verdict is tested before it is called. Its false is an answer too: the device
        // is then listed as fixed even where sysfs calls it removable. Only nullopt leaves the
        // choice to CanHoldCard.
        const std::optional<bool> known =
            verdict && !IsCdRom(name) ? verdict(item.devicePath) : std::nullopt;
        if (known ? *known : CanHoldCard(entryPath, name)) {
            item.kind = DriveKind::Removable;
            item.text = item.devicePath;
        } else {
            item.kind = KindOfFixedName(name);
            const QString model =
                ReadAttribute(entryPath + QStringLiteral("/device/model")).toLower();
            // A device without a model still gets the brackets, as in "/dev/sda []", which keeps
            // its text different from a card device's bare path.
            item.text = item.devicePath + QStringLiteral(" [") + model + u']';
        }
        items.push_back(std::move(item));
    }
    return items;
}

int FindDriveOfPath(const std::vector<DriveItem>& items, const QString& path,
                    const QString& sysDevBlockDir) {
    struct stat st {};
    if (::stat(QFile::encodeName(path).constData(), &st) != 0) return -1;
    // st_dev is the device the path's file system lies on: 8 and 17 give the node "8:17", a link
    // to the directory of sdb1, say.
    const QString node = sysDevBlockDir + u'/' + QString::number(major(st.st_dev)) + u':' +
                         QString::number(minor(st.st_dev));
    const QString resolved = QFileInfo(node).canonicalFilePath();
    // File systems with no block device behind them, such as tmpfs, have no node here.
    if (resolved.isEmpty()) return -1;

    QFileInfo disk(resolved);
    // A partition's directory has a `partition` attribute and lies inside its disk's, so the
    // parent's name is the disk: ".../sdb/sdb1" gives "sdb".
    if (QFileInfo::exists(resolved + QStringLiteral("/partition")))
        disk = QFileInfo(disk.absolutePath());
    // The slash makes the whole name count: "ram1" alone would also match "/dev/zram1".
    const QString suffix = u'/' + disk.fileName();
    for (size_t i = 0; i < items.size(); ++i) {
        if (items[i].devicePath.endsWith(suffix)) return static_cast<int>(i);
    }
    return -1;
}

std::vector<DriveItem> SystemDriveLister::List() { return ListBlockDrives(); }

int SystemDriveLister::InitialIndex(const std::vector<DriveItem>& items) {
    return FindDriveOfPath(items, QDir::currentPath());
}

}  // namespace gpscard
