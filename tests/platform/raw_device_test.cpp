/*
 * Checks how RawDeviceReader turns sector numbers into bytes and when it opens and closes
 * descriptors, with regular files in place of a drive. The fixture writes a patterned file before
 * each of its tests, and sectors read back are compared with slices of the same bytes in memory.
 * Tests about opening use a reader whose OpenDevice override records the real descriptors, so they
 * can ask the kernel which are still open. The large-file test builds its own sparse file to reach
 * offsets that don't fit 32 bits.
 */
#include "platform/core/raw_device.h"

#include <gtest/gtest.h>
#include <QFile>
#include <QTemporaryDir>

#include <fcntl.h>
#include <unistd.h>
#include <algorithm>
#include <array>
#include <climits>
#include <cstring>
#include <vector>

namespace gpscard {
namespace {

using Sector = std::array<uint8_t, kSectorSize>;

// Counts opens and checks how each descriptor was opened.
class CountingReader : public RawDeviceReader {
public:
    int opens = 0;
    std::vector<int> descriptors;

protected:
    int OpenDevice(const QString& device) override {
        ++opens;
        const int fd = RawDeviceReader::OpenDevice(device);
        if (fd >= 0) {
            EXPECT_EQ(fcntl(fd, F_GETFL) & O_ACCMODE, O_RDONLY);
            // Without this flag a program started from this process would inherit the open device.
            EXPECT_TRUE(fcntl(fd, F_GETFD) & FD_CLOEXEC);
        }
        // Failed opens are recorded too, so there is one entry per open.
        descriptors.push_back(fd);
        return fd;
    }
};

// The kernel reuses descriptor numbers, so the answer only holds if it is asked before anything
// else is opened.
bool IsOpenDescriptor(int fd) { return fcntl(fd, F_GETFD) != -1; }

// A "drive" that is a regular file: four whole sectors and 100 bytes more,
// every byte telling its offset apart from its neighbours'.
class RawDeviceTest : public ::testing::Test {
protected:
    void SetUp() override {
        path_ = dir_.filePath(QStringLiteral("card.bin"));
        // 512 * 7 is a multiple of 256, so without the added sector index all sectors would hold
        // the same bytes. With it, sector 1 starts with 0 and sector 2 with 1.
        for (int i = 0; i < 4 * kSectorSize + 100; ++i)
            bytes_.append(static_cast<char>((i * 7 + i / kSectorSize) & 0xFF));
        QFile file(path_);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        ASSERT_EQ(file.write(bytes_), bytes_.size());
    }

    QByteArray At(qsizetype offset) const { return bytes_.mid(offset, kSectorSize); }
    static QByteArray AsBytes(const Sector& s) {
        return QByteArray(reinterpret_cast<const char*>(s.data()), kSectorSize);
    }

    QTemporaryDir dir_;
    QString path_;
    QByteArray bytes_;
};

TEST_F(RawDeviceTest, SectorNStartsAtOffsetNMinusOneTimes512) {
    RawDeviceReader reader;
    const struct {
        int32_t n;
        qsizetype offset;
    } cases[] = {{1, 0}, {2, 512}, {3, 1024}, {4, 1536}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.n);
        Sector sector{};
        ASSERT_TRUE(reader.ReadSector(path_, c.n, sector.data()));
        EXPECT_EQ(AsBytes(sector), At(c.offset));
    }
}

TEST_F(RawDeviceTest, ReadsThatCannotDeliver512BytesFail) {
    RawDeviceReader reader;
    // Sector 6 starts at 2560, past the file's 2148 bytes; 0 would start at -512; INT_MIN - 1
    // doesn't even fit an int32_t.
    const int32_t badNumbers[] = {5 /* 100 bytes only */, 6, 1000, 0, -1, INT_MIN};
    for (int32_t n : badNumbers) {
        SCOPED_TRACE(n);
        Sector sector{};
        EXPECT_FALSE(reader.ReadSector(path_, n, sector.data()));
    }
    Sector sector{};
    // The string is taken as a path as it stands, so a label behind it makes it name no file.
    EXPECT_FALSE(reader.ReadSector(path_ + QStringLiteral(" [card]"), 1, sector.data()));
    EXPECT_FALSE(reader.ReadSector(dir_.filePath(QStringLiteral("missing")), 1, sector.data()));
    EXPECT_FALSE(reader.ReadSector(QString(), 1, sector.data()));
}

TEST_F(RawDeviceTest, OutsideASessionEveryReadOpensAndCloses) {
    CountingReader reader;
    Sector sector{};
    for (int i = 0; i < 3; ++i) ASSERT_TRUE(reader.ReadSector(path_, 1, sector.data()));
    EXPECT_EQ(reader.opens, 3);
    for (int fd : reader.descriptors) EXPECT_FALSE(IsOpenDescriptor(fd));
}

TEST_F(RawDeviceTest, ASessionKeepsOneDescriptorUntilTheOutermostEnd) {
    CountingReader reader;
    Sector sector{};
    reader.BeginSession();
    ASSERT_TRUE(reader.ReadSector(path_, 1, sector.data()));
    reader.BeginSession();  // a nested command
    // Sectors 1, 3 and 2 share one descriptor, so no read may depend on where the one before it
    // stopped.
    ASSERT_TRUE(reader.ReadSector(path_, 3, sector.data()));
    EXPECT_EQ(AsBytes(sector), At(1024));
    // Two begins and one end leave the session open, so the next read must not open again.
    reader.EndSession();
    ASSERT_TRUE(reader.ReadSector(path_, 2, sector.data()));
    EXPECT_EQ(AsBytes(sector), At(512));
    ASSERT_EQ(reader.opens, 1);
    const int fd = reader.descriptors.front();
    EXPECT_TRUE(IsOpenDescriptor(fd));
    reader.EndSession();
    EXPECT_FALSE(IsOpenDescriptor(fd));

    ASSERT_TRUE(reader.ReadSector(path_, 1, sector.data()));
    EXPECT_EQ(reader.opens, 2);  // after the session, back to open-per-read
}

TEST_F(RawDeviceTest, ASessionRemembersADeviceThatWouldNotOpen) {
    CountingReader reader;
    const QString missing = dir_.filePath(QStringLiteral("missing"));
    Sector sector{};
    reader.BeginSession();
    for (int i = 0; i < 4; ++i) EXPECT_FALSE(reader.ReadSector(missing, 1, sector.data()));
    EXPECT_TRUE(reader.ReadSector(path_, 1, sector.data()));
    // One failed open for the missing device, shared by its four reads, plus one for the file.
    EXPECT_EQ(reader.opens, 2);
    reader.EndSession();

    reader.BeginSession();  // a new session tries again
    EXPECT_FALSE(reader.ReadSector(missing, 1, sector.data()));
    reader.EndSession();
    EXPECT_EQ(reader.opens, 3);
}

TEST_F(RawDeviceTest, ReadsFailOnceTheMediumVanishesMidSession) {
    RawDeviceReader reader;
    Sector sector{};
    reader.BeginSession();
    ASSERT_TRUE(reader.ReadSector(path_, 2, sector.data()));
    // The descriptor stays valid after this, but a read now meets the end of the file and gets no
    // bytes, which has to count as failure.
    ASSERT_EQ(::truncate(QFile::encodeName(path_).constData(), 0), 0);
    EXPECT_FALSE(reader.ReadSector(path_, 1, sector.data()));
    // This sector was read before the truncation, so bytes kept from then would show up here as a
    // success.
    EXPECT_FALSE(reader.ReadSector(path_, 2, sector.data()));
    reader.EndSession();
}

TEST_F(RawDeviceTest, AnUnbalancedEndSessionIsHarmless) {
    CountingReader reader;
    Sector sector{};
    // If this took a nesting count to -1, the begin below would only bring it back to 0 and the
    // two reads would open twice.
    reader.EndSession();
    reader.BeginSession();
    ASSERT_TRUE(reader.ReadSector(path_, 1, sector.data()));
    ASSERT_TRUE(reader.ReadSector(path_, 1, sector.data()));
    EXPECT_EQ(reader.opens, 1);
    reader.EndSession();
}

// Sectors past 2 GiB and past 4 GiB, on a sparse file that costs no disk.
TEST(RawDeviceLargeTest, SectorsBeyondTwoGigabytes) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("large.img"));
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDWR | O_CREAT | O_TRUNC, 0644);
    ASSERT_GE(fd, 0);
    const int32_t lastSector = 8388610;
    // Extending the file this way writes no data and leaves holes. The sector number is widened
    // first, as 8388610 * 512 is 4294968320, more than 32 bits hold.
    ASSERT_EQ(::ftruncate(fd, off_t{lastSector} * kSectorSize), 0);
    // Sector 4194304 is the last one below 2 GiB and 4194305 starts exactly there; 8388609 starts
    // exactly at 4 GiB, where an offset cut to 32 bits would be 0.
    const int32_t marked[] = {4194304, 4194305, 4194306, 8388609, lastSector};
    for (int32_t n : marked) {
        Sector mark;
        mark.fill(static_cast<uint8_t>(n & 0xFF));
        // The first four bytes identify the sector, and the filled last byte shows that the read
        // reached its end.
        std::memcpy(mark.data(), &n, sizeof n);
        ASSERT_EQ(::pwrite(fd, mark.data(), kSectorSize, (off_t{n} - 1) * kSectorSize),
                  kSectorSize);
    }
    ::close(fd);

    RawDeviceReader reader;
    for (int32_t n : marked) {
        SCOPED_TRACE(n);
        Sector sector{};
        ASSERT_TRUE(reader.ReadSector(path, n, sector.data()));
        int32_t stored = 0;
        std::memcpy(&stored, sector.data(), sizeof stored);
        EXPECT_EQ(stored, n);
        EXPECT_EQ(sector[kSectorSize - 1], static_cast<uint8_t>(n & 0xFF));
    }
    Sector hole;
    // Filled with something other than zero, so that zeros found later must come from the read.
    hole.fill(0xAA);
    ASSERT_TRUE(reader.ReadSector(path, 6000000, hole.data()));
    EXPECT_EQ(std::count(hole.begin(), hole.end(), 0), kSectorSize);  // a hole reads as zeros
    EXPECT_FALSE(reader.ReadSector(path, lastSector + 1, hole.data()));
}

}  // namespace
}  // namespace gpscard
