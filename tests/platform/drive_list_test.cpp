/*
 * Builds a small imitation of the kernel's sysfs tree in a temporary folder and runs the drive
 * listing, the fact reading and the path lookup against it, so that no result depends on the disks
 * of the test machine. BuildMachine fills the tree with one set of devices that most tests share;
 * the functions under test get the folder to read as an argument. The path lookup mixes both
 * worlds: the device number comes from a real file, while the link for that number is made in the
 * fake tree.
 */
#include "platform/core/drive_list.h"

#include <gtest/gtest.h>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <sys/stat.h>
#include <sys/sysmacros.h>

namespace gpscard {
namespace {

// A fake sysfs: devices under sys/devices, /sys/block entries under
// sys/block (plain folders, or symlinks into sys/devices as the kernel makes
// them), and /sys/dev/block links for FindDriveOfPath.
class FakeSysfs {
public:
    QString root() const { return dir_.path(); }
    QString block() const { return dir_.filePath(QStringLiteral("sys/block")); }
    QString devBlock() const { return dir_.filePath(QStringLiteral("sys/dev/block")); }

    // Writes `text` to `relative` below the block folder, making folders.
    void Write(const QString& relative, const QByteArray& text) {
        WriteAt(block() + u'/' + relative, text);
    }
    // A device folder deep in sys/devices, with /sys/block/<name> pointing at it.
    QString LinkedDevice(const QString& devicesPath, const QString& name) {
        const QString target = dir_.filePath(QStringLiteral("sys/devices/") + devicesPath);
        QDir().mkpath(target);
        QDir().mkpath(block());
        EXPECT_TRUE(QFile::link(target, block() + u'/' + name));
        return target;
    }
    static void WriteAt(const QString& path, const QByteArray& text) {
        // QFile creates the file but not its folders, so these come first. A failed ASSERT below
        // leaves this helper, not the calling test.
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(text);
    }

private:
    QTemporaryDir dir_;
};

// Each device stands for one way to tell the kind of a drive. The removable flag alone is not
// enough: sdc, sdd and mmcblk0 say 0 and are still expected as removable, while sr0 says 1 and is
// expected as an optical drive.
void BuildMachine(FakeSysfs& sys) {
    sys.Write("sda/removable", "0\n");
    sys.Write("sda/size", "1953525168\n");
    sys.Write("sda/device/type", "0\n");  // SCSI direct-access disk
    sys.Write("sda/device/model", "Samsung SSD     \n");
    sys.Write("sdb/removable", "1\n");
    sys.Write("sdb/device/model", "Card  Reader\n");
    sys.Write("sdb/device/serial", "READER-0001\n");  // the reader's, not the card's
    sys.Write("mmcblk0/removable", "0\n");
    sys.Write("mmcblk0/device/type", "SD\n");
    sys.Write("mmcblk0/device/serial", "0x1c2d3e4f\n");
    sys.Write("sdd/removable", "0\n");
    sys.Write("sdd/device/type", "MMC\n");
    sys.Write("sr0/removable", "1\n");  // optical drives say removable
    sys.Write("sr0/device/model", "DVD-ROM TS-H353C\n");
    sys.Write("nvme0n1/removable", "0\n");
    sys.Write("nvme0n1/device/model", "WDC PC SN730\n");
    // loop0 and ram0 have size zero and are expected to be missing from the list; loop1 and zram0
    // have a size and appear as Ram.
    sys.Write("loop0/size", "0\n");
    sys.Write("loop1/size", "2048\n");
    sys.Write("ram0/size", "0\n");
    sys.Write("zram0/size", "8589934592\n");
    // Nothing in this device's own files marks it as removable; what sets it apart is the usb part
    // of the path its link leads to.
    const QString usbDisk =
        sys.LinkedDevice(QStringLiteral("pci0000:00/0000:00:14.0/usb2/2-1/2-1:1.0/host6/"
                                        "target6:0:0/6:0:0:0/block/sdc"),
                         QStringLiteral("sdc"));
    FakeSysfs::WriteAt(usbDisk + QStringLiteral("/removable"), "0\n");
    FakeSysfs::WriteAt(usbDisk + QStringLiteral("/device/model"), "Ultra\n");
    // Also reached through a link, but without usb in its path, so it stays Fixed: being a link
    // decides nothing.
    const QString virtioDisk = sys.LinkedDevice(
        QStringLiteral("pci0000:00/0000:00:02.0/virtio1/block/vda"), QStringLiteral("vda"));
    FakeSysfs::WriteAt(virtioDisk + QStringLiteral("/removable"), "0\n");
}

TEST(ListBlockDrivesTest, CardDevicesShowAsPathAloneOthersWithTheirModel) {
    FakeSysfs sys;
    BuildMachine(sys);
    // The expected items are in order of name. Text in brackets is the model, trimmed and in lower
    // case, and the brackets stay, empty, when there is no model file, as for vda. Removable
    // drives show no brackets even when a model is there, as for sdb and sdc.
    const std::vector<DriveItem> items = ListBlockDrives(sys.block(), QStringLiteral("/dev"));

    const struct {
        const char* text;
        DriveKind kind;
        const char* devicePath;
    } expected[] = {
        {"/dev/loop1 []", DriveKind::Ram, "/dev/loop1"},
        {"/dev/mmcblk0", DriveKind::Removable, "/dev/mmcblk0"},
        {"/dev/nvme0n1 [wdc pc sn730]", DriveKind::Fixed, "/dev/nvme0n1"},
        {"/dev/sda [samsung ssd]", DriveKind::Fixed, "/dev/sda"},
        {"/dev/sdb", DriveKind::Removable, "/dev/sdb"},
        {"/dev/sdc", DriveKind::Removable, "/dev/sdc"},
        {"/dev/sdd", DriveKind::Removable, "/dev/sdd"},
        {"/dev/sr0 [dvd-rom ts-h353c]", DriveKind::CdRom, "/dev/sr0"},
        {"/dev/vda []", DriveKind::Fixed, "/dev/vda"},
        {"/dev/zram0 []", DriveKind::Ram, "/dev/zram0"},
    };
    // Must stop the test on a mismatch, since the loop indexes both lists by the same number.
    ASSERT_EQ(items.size(), std::size(expected));
    for (size_t i = 0; i < items.size(); ++i) {
        SCOPED_TRACE(expected[i].text);
        EXPECT_EQ(items[i].text, QString::fromUtf8(expected[i].text));
        EXPECT_EQ(items[i].kind, expected[i].kind);
        EXPECT_EQ(items[i].devicePath, QString::fromUtf8(expected[i].devicePath));
    }
}

TEST(ReadDriveFactsTest, ModelTrimmedSizeInBytesAndOnlyASdOrMmcCardsSerial) {
    FakeSysfs sys;
    BuildMachine(sys);
    // Only the ends of a model are trimmed: the two spaces inside "Card  Reader" stay. The size
    // file counts units of 512 bytes, so 2048 becomes 1048576. The first size is widened to 64
    // bits before multiplying, as 1953525168 * 512 does not fit in 32. An unknown device gives
    // empty facts, not an error.
    const struct {
        const char* devicePath;
        const char* model;
        int64_t sizeBytes;  // -1: not known
        const char* cardSerial;
    } cases[] = {
        {"/dev/sda", "Samsung SSD", int64_t{1953525168} * 512, ""},
        {"/dev/sdb", "Card  Reader", -1, ""},
        {"/dev/sdc", "Ultra", -1, ""},
        {"/dev/mmcblk0", "", -1, "0x1c2d3e4f"},
        {"/dev/loop1", "", 2048 * 512, ""},
        {"/dev/nosuch", "", -1, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.devicePath);
        const DriveFacts facts = ReadDriveFacts(QString::fromUtf8(c.devicePath), sys.block());
        EXPECT_EQ(facts.model, QString::fromUtf8(c.model));
        // A missing size and a size of zero are different answers; -1 stands for the missing one
        // here.
        EXPECT_EQ(facts.sizeBytes.value_or(-1), c.sizeBytes);
        EXPECT_EQ(facts.cardSerial, QString::fromUtf8(c.cardSerial));
    }
}

TEST(ListBlockDrivesTest, DeviceFolderGoesInFrontOfTheName) {
    FakeSysfs sys;
    // Written in the order sdb, sda, yet sda is expected first: the order comes from the names,
    // not from when the folders were made.
    sys.Write("sdb/removable", "1\n");
    sys.Write("sda/device/model", "Disk\n");
    const std::vector<DriveItem> items = ListBlockDrives(sys.block(), QStringLiteral("/x/dev"));
    ASSERT_EQ(items.size(), 2u);
    EXPECT_EQ(items[0].text, QStringLiteral("/x/dev/sda [disk]"));
    EXPECT_EQ(items[1].text, QStringLiteral("/x/dev/sdb"));
}

TEST(ListBlockDrivesTest, NoBlockFolderGivesNoItems) {
    QTemporaryDir dir;
    EXPECT_TRUE(ListBlockDrives(dir.filePath(QStringLiteral("none"))).empty());
}

// FindDriveOfPath takes the device number of a real file (whatever file
// system the temporary folder lives on) and looks it up in a fake
// /sys/dev/block whose entry for that number points where each case says.
TEST(FindDriveOfPathTest, MapsAFileToTheDiskThatHoldsIt) {
    FakeSysfs sys;
    BuildMachine(sys);
    const std::vector<DriveItem> items = ListBlockDrives(sys.block(), QStringLiteral("/dev"));
    const QString file = sys.root() + QStringLiteral("/probe.txt");
    FakeSysfs::WriteAt(file, "x");
    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(file).constData(), &st), 0);
    // The kernel names the links in /sys/dev/block "major:minor", for example "8:1", so the fake
    // link has to carry the real file's number in that form.
    const QString node =
        QString::number(major(st.st_dev)) + u':' + QString::number(minor(st.st_dev));

    // A target with a partition file stands for a partition, and the disk is the folder above it:
    // sdc/sdc1 leads to sdc. Without that file the target is the disk itself. A disk that is not
    // among the items, sdx, gives no index.
    const struct {
        const char* target;  // below sys/devices; empty: no entry for the number
        bool isPartition;
        const char* devicePath;  // expected item; empty: none
    } cases[] = {
        {"pci0000:00/0000:00:14.0/usb2/2-1/block/sdc/sdc1", true, "/dev/sdc"},
        {"pci0000:00/0000:00:1f.2/block/sda/sda2", true, "/dev/sda"},
        {"pci0000:00/0000:00:1f.2/block/sda", false, "/dev/sda"},
        {"platform/mmc0/mmc0:0001/block/mmcblk0/mmcblk0p1", true, "/dev/mmcblk0"},
        {"pci0000:00/0000:00:1f.2/block/sdx/sdx1", true, ""},
        {"", false, ""},
    };
    int caseNumber = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.target);
        // All cases use the same device number and so the same link name, which can exist once per
        // folder; each case therefore gets a folder of its own.
        const QString devBlock = sys.root() + QStringLiteral("/devblock%1").arg(caseNumber++);
        QDir().mkpath(devBlock);
        if (*c.target) {
            const QString target = sys.root() + QStringLiteral("/sys/devices/") + c.target;
            QDir().mkpath(target);
            if (c.isPartition) FakeSysfs::WriteAt(target + QStringLiteral("/partition"), "1\n");
            ASSERT_TRUE(QFile::link(target, devBlock + u'/' + node));
        }
        const int index = FindDriveOfPath(items, file, devBlock);
        if (*c.devicePath) {
            // Stops before the cast below, where -1 would turn into a huge index.
            ASSERT_GE(index, 0);
            EXPECT_EQ(items[static_cast<size_t>(index)].devicePath,
                      QString::fromUtf8(c.devicePath));
        } else {
            EXPECT_EQ(index, -1);
        }
    }
}

// Nothing creates this path, so there is no device number to look up; the answer is -1, the same
// as for an unlisted disk.
TEST(FindDriveOfPathTest, AMissingPathHasNoDrive) {
    FakeSysfs sys;
    BuildMachine(sys);
    const std::vector<DriveItem> items = ListBlockDrives(sys.block(), QStringLiteral("/dev"));
    EXPECT_EQ(FindDriveOfPath(items, sys.root() + QStringLiteral("/missing"), sys.devBlock()), -1);
}

}  // namespace
}  // namespace gpscard
