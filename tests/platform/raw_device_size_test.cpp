// The size of a device as the reader tells it without reading: a regular
// file's length, a block device's capacity, nothing for anything else.

#include <gtest/gtest.h>
#include <unistd.h>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <optional>

#include "platform/core/raw_device.h"

namespace gpscard {
namespace {

// Counts how often the base class really opens a device, by stepping into its virtual OpenDevice
// and passing the call on. The descriptor and its handling stay with the base class.
class OpenCountingReader : public RawDeviceReader {
public:
    int opens = 0;

protected:
    int OpenDevice(const QString& device) override {
        ++opens;
        return RawDeviceReader::OpenDevice(device);
    }
};

class DeviceSizeTest : public ::testing::Test {
protected:
    // Every call uses the same name, so a second one replaces the first file. Resizing sets the
    // length without writing data, which keeps even 5 GiB cheap where the file system supports
    // sparse files. The checks are EXPECT because ASSERT can't be used in a function that returns
    // a value.
    QString MakeFile(qint64 size) {
        const QString path = dir.filePath(QStringLiteral("card.bin"));
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        EXPECT_TRUE(file.resize(size));
        return path;
    }
    QTemporaryDir dir;
};

TEST_F(DeviceSizeTest, RegularFilesGiveTheirLength) {
    // An empty file must give an optional holding 0, not nullopt. 700 must come back unrounded,
    // and 5 << 30 (5,368,709,120) doesn't fit into 32 bits.
    for (qint64 size : {qint64{0}, qint64{700}, qint64{5} << 30}) {
        RawDeviceReader reader;
        EXPECT_EQ(reader.DeviceSize(MakeFile(size)), std::optional<int64_t>(size)) << size;
    }
}

TEST_F(DeviceSizeTest, NothingForWhatCannotBeOpenedOrMeasured) {
    RawDeviceReader reader;
    EXPECT_EQ(reader.DeviceSize(dir.filePath("missing")), std::nullopt);
    EXPECT_EQ(reader.DeviceSize(QString()), std::nullopt);
    // A drive item with a label names nothing that opens.
    EXPECT_EQ(reader.DeviceSize(MakeFile(1024) + " [label]"), std::nullopt);
    // A character device has no length worth trusting.
    EXPECT_EQ(reader.DeviceSize("/dev/zero"), std::nullopt);
    // A directory exists, yet it is neither a regular file nor a block device.
    EXPECT_EQ(reader.DeviceSize(dir.path()), std::nullopt);
}

TEST_F(DeviceSizeTest, WithinASessionTheOpenDescriptorServesReadsAndSize) {
    const QString path = MakeFile(3 * kSectorSize);
    OpenCountingReader reader;
    reader.BeginSession();
    uint8_t sector[kSectorSize];
    EXPECT_TRUE(reader.ReadSector(path, 1, sector));
    EXPECT_EQ(reader.DeviceSize(path), std::optional<int64_t>(3 * kSectorSize));
    EXPECT_TRUE(reader.ReadSector(path, 3, sector));
    reader.EndSession();
    // Two reads with a size query between them shared one open, so the query neither opened the
    // device again nor closed the descriptor the second read needed.
    EXPECT_EQ(reader.opens, 1);
    // Outside a session: opened and closed for the question alone.
    EXPECT_EQ(reader.DeviceSize(path), std::optional<int64_t>(3 * kSectorSize));
    EXPECT_EQ(reader.opens, 2);
}

TEST_F(DeviceSizeTest, BlockDevicesGiveTheirCapacity) {
    if (geteuid() != 0 || !QFile::exists("/dev/loop-control"))
        GTEST_SKIP() << "needs root and loop devices";
    // 3 MiB is a multiple of 512, so the loop device's capacity, counted in such sectors, equals
    // the file's length exactly.
    const qint64 size = qint64{3} << 20;
    const QString backing = MakeFile(size);
    QProcess attach;
    attach.start("losetup", {"--find", "--show", "--read-only", backing});
    if (!attach.waitForFinished(10000) || attach.exitCode() != 0)
        GTEST_SKIP() << "losetup failed: " << attach.readAllStandardError().toStdString();
    // losetup prints the chosen device with a line end, which must go before the text can serve as
    // a path.
    const QString loop = QString::fromLocal8Bit(attach.readAllStandardOutput()).trimmed();
    RawDeviceReader reader;
    const std::optional<int64_t> measured = reader.DeviceSize(loop);
    // The size is held in a variable so that the device can be detached before the check and
    // before the fixture removes the backing file.
    QProcess::execute("losetup", {"--detach", loop});
    EXPECT_EQ(measured, std::optional<int64_t>(size)) << loop.toStdString();
}

}  // namespace
}  // namespace gpscard
