#include "platform/dbus/udisks_drive_lister.h"

#include <gtest/gtest.h>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "support/private_bus.h"

namespace gpscard {
namespace {

using testing::FakeUdisksSetup;
using testing::PrivateBus;

// Creates the parent directories first, since opening a file for writing does not. A failed
// assertion only leaves this helper; the calling test runs on.
void WriteAttribute(const QString& path, const QByteArray& text) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(text);
}

QStringList Texts(const std::vector<DriveItem>& items) {
    QStringList texts;
    for (const DriveItem& item : items) texts << item.text;
    return texts;
}

// A machine with a system disk, an optical drive and one more device, "sdb"
// or "sr1", which /sys/block calls removable or not, and which the stand-in
// service, when it runs, puts on a drive of its own description.
TEST(UdisksDriveListerTest, TheServiceDecidesWhichKnownDevicesCanHoldACard) {
    // A bare path means the device can hold a card; a label in brackets, the model in lower case,
    // means it can't. With the service running its facts win: /sys says "1" in the fourth case,
    // but a fixed ata drive gets the label. Without it only the /sys flag counts, so "usb" in the
    // sixth case has no effect.
    const struct {
        const char* name;
        const char* sysRemovable;
        bool service;
        bool removable;
        const char* connectionBus;
        const char* expected;  // the item of that device
    } cases[] = {
        {"sdb", "0", true, true, "", "/dev/sdb"},
        {"sdb", "0", true, false, "usb", "/dev/sdb"},
        {"sdb", "0", true, false, "sdio", "/dev/sdb"},
        {"sdb", "1", true, false, "ata", "/dev/sdb [kartenleser]"},
        {"sdb", "1", false, false, "", "/dev/sdb"},
        {"sdb", "0", false, true, "usb", "/dev/sdb [kartenleser]"},
        {"sr1", "1", true, true, "usb", "/dev/sr1 [kartenleser]"},  // optical: never a card
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message()
                     << c.name << " removable " << c.sysRemovable << " service " << c.service << " "
                     << c.removable << " " << c.connectionBus);
        QTemporaryDir dir;
        const QString block = dir.filePath(QStringLiteral("block"));
        WriteAttribute(block + QStringLiteral("/sda/removable"), "0\n");
        WriteAttribute(block + QStringLiteral("/sda/device/model"), "System Disk\n");
        WriteAttribute(block + QStringLiteral("/sr0/removable"), "1\n");
        WriteAttribute(block + QStringLiteral("/sr0/device/model"), "DVD\n");
        const QString name = QString::fromLatin1(c.name);
        // Written without the line end that the other two flags carry, so both forms have to be
        // understood.
        WriteAttribute(block + u'/' + name + QStringLiteral("/removable"), c.sysRemovable);
        WriteAttribute(block + u'/' + name + QStringLiteral("/device/model"), "Kartenleser\n");

        PrivateBus bus;
        ASSERT_FALSE(bus.Address().isEmpty()) << bus.Problem().toStdString();
        if (c.service) {
            FakeUdisksSetup setup;
            setup.device = QStringLiteral("/dev/") + name;
            // No file is created here, since listing reads no sectors.
            setup.file = dir.filePath(QStringLiteral("unused"));
            setup.removable = c.removable;
            setup.connectionBus = QString::fromLatin1(c.connectionBus);
            ASSERT_TRUE(bus.StartUdisks(setup)) << bus.Problem().toStdString();
        }

        UdisksDriveLister lister(bus.Address(), block, QStringLiteral("/dev"));
        const QStringList texts = Texts(lister.List());
        const QStringList expected = {QStringLiteral("/dev/sda [system disk]"),
                                      QStringLiteral("/dev/sr0 [dvd]")};
        QStringList all = expected;
        // The list is in name order: sdb comes between sda and sr0, at index 1, and sr1 after
        // both, at index 2.
        all.insert(name == QStringLiteral("sdb") ? 1 : 2, QString::fromLatin1(c.expected));
        EXPECT_EQ(texts.join(u'|').toStdString(), all.join(u'|').toStdString());
        // One listing fetches the service's objects once, however many devices there are.
        EXPECT_EQ(bus.UdisksCalls().filter(QStringLiteral("GetManagedObjects")).size(),
                  c.service ? 1 : 0);
    }
}

TEST(UdisksDriveListerTest, DriveFactsThatMakeACardDrive) {
    // Being removable is enough on any bus, even ata; a drive that isn't needs usb or sdio.
    const struct {
        bool removable;
        const char* bus;
        bool card;
    } cases[] = {{true, "", true},     {false, "usb", true},       {false, "sdio", true},
                 {false, "", false},   {false, "ieee1394", false}, {true, "ata", true},
                 {false, "ata", false}};
    for (const auto& c : cases)
        EXPECT_EQ(DriveCanHoldCard({c.removable, QString::fromLatin1(c.bus)}), c.card)
            << c.removable << " " << c.bus;
}

}  // namespace
}  // namespace gpscard
