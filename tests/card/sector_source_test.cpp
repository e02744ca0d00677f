// The sector source over an image file read in place and over a drive.

#include "card/sector_source.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>
#include <QFile>
#include <QTemporaryDir>
#include <array>
#include <cstring>
#include <vector>

#include "platform/core/raw_device.h"

namespace gpscard {
namespace {

// Fills the buffer before a read, to show that bytes past the copied part were left alone.
constexpr uint8_t kUntouched = 0xAA;

// Byte i of a test medium.
char PatternByte(int64_t i) { return static_cast<char>(i % 251); }

// The pattern repeats every 251 bytes, which does not divide 512, so neighbouring sectors differ:
// sector 2 starts with 512 % 251 = 10, sector 3 with 20. A read from the wrong sector shows up at
// its first byte.
QByteArray Pattern(int64_t size) {
    QByteArray bytes(static_cast<qsizetype>(size), 0);
    for (int64_t i = 0; i < size; ++i) bytes[static_cast<qsizetype>(i)] = PatternByte(i);
    return bytes;
}

class SectorSourceTest : public ::testing::Test {
protected:
    // The name is the same on every call, so a second call within a test replaces the medium.
    // Loops that write one image per case let go of the source at the end of each pass.
    QString Write(const QByteArray& bytes) {
        const QString path = dir.filePath(QStringLiteral("card.img"));
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        EXPECT_EQ(file.write(bytes), bytes.size());
        return path;
    }
    std::unique_ptr<ImageSectorSource> OpenImage(int64_t size) {
        // EXPECT is used because ASSERT can't return from a function with a result; callers check
        // for null themselves before they use the source.
        auto image = ImageSectorSource::Open(Write(Pattern(size)));
        EXPECT_NE(image, nullptr);
        return image;
    }

    QTemporaryDir dir;
};

// Sectors count from 1, so sector n starts at byte (n - 1) * 512. `read` and `copied` are separate
// because a read may fail and still have filled part of the buffer.
struct ReadCase {
    int64_t imageSize;
    int64_t n;
    bool read;
    int copied;  // bytes of the buffer written, from its start
};

TEST_F(SectorSourceTest, ImageReadCopiesWhatTheImageHolds) {
    // 1300 bytes are two sectors and 276 bytes: sector 3 returns false but hands over those 276.
    // 1536 is exactly three sectors, so sector 4 gives nothing. For INT64_MAX the byte offset
    // would overflow, so such a number has to be refused before it is multiplied.
    const ReadCase cases[] = {
        {1300, 1, true, 512},  {1300, 2, true, 512},
        {1300, 3, false, 276},  // a short end: the part it holds
        {1300, 4, false, 0},   {1300, 0, false, 0},
        {1300, -7, false, 0},  {1300, INT64_MAX, false, 0},
        {1536, 3, true, 512},  {1536, 4, false, 0},
        {0, 1, false, 0},
    };
    for (const ReadCase& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.imageSize << " bytes, sector " << c.n);
        const auto image = OpenImage(c.imageSize);
        ASSERT_NE(image, nullptr);
        std::array<uint8_t, kSectorSize> buffer;
        buffer.fill(kUntouched);
        EXPECT_EQ(image->ReadSector(c.n, buffer.data()), c.read);
        // All 512 bytes are checked, not just the copied ones. The offset is worked out only where
        // i < copied, so it can't overflow for INT64_MAX.
        for (int i = 0; i < kSectorSize; ++i) {
            const uint8_t expected =
                i < c.copied ? static_cast<uint8_t>(PatternByte((c.n - 1) * 512 + i)) : kUntouched;
            ASSERT_EQ(buffer[i], expected) << "byte " << i;
        }
    }
}

// BytesHeld gives 512 for a full sector, the remainder for the one the image ends in, and 0 on
// either side of the medium.
TEST_F(SectorSourceTest, BytesHeldFollowTheLength) {
    const struct {
        int64_t imageSize;
        int64_t n;
        size_t held;
    } cases[] = {
        {1300, 0, 0},   {1300, 1, 512}, {1300, 3, 276},       {1300, 4, 0},
        {1536, 3, 512}, {1536, 4, 0},   {1300, INT64_MAX, 0}, {0, 1, 0},
    };
    for (const auto& c : cases) {
        const auto image = OpenImage(c.imageSize);
        ASSERT_NE(image, nullptr);
        EXPECT_EQ(image->BytesHeld(c.n), c.held) << c.imageSize << " bytes, sector " << c.n;
        EXPECT_EQ(image->ByteCount(), c.imageSize);
        EXPECT_FALSE(image->IsDrive());
    }
}

TEST_F(SectorSourceTest, ImageIsReadInPlace) {
    const QString path = Write(Pattern(2048));
    const auto image = ImageSectorSource::Open(path);
    ASSERT_NE(image, nullptr);
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    // Byte 1024 is the start of sector 3. The write comes after the image was opened, so a source
    // that had copied the file at opening would still give the old pattern.
    ASSERT_TRUE(file.seek(1024));
    ASSERT_EQ(file.write(QByteArray(512, 'x')), 512);
    file.close();
    std::array<uint8_t, kSectorSize> buffer{};
    ASSERT_TRUE(image->ReadSector(3, buffer.data()));
    EXPECT_EQ(QByteArray(reinterpret_cast<const char*>(buffer.data()), 512), QByteArray(512, 'x'));
}

// How many of the pages of bytes [from, from + bytes) of `path` the page
// cache holds.
int64_t PagesCached(const QString& path, int64_t from, int64_t bytes) {
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return -1;
    const auto page = static_cast<int64_t>(::sysconf(_SC_PAGESIZE));
    void* at = ::mmap(nullptr, size_t(from + bytes), PROT_READ, MAP_SHARED, fd, 0);
    ::close(fd);
    if (at == MAP_FAILED) return -1;
    std::vector<unsigned char> cached(size_t(bytes / page));
    const int got = ::mincore(static_cast<char*>(at) + from, size_t(bytes), cached.data());
    ::munmap(at, size_t(from + bytes));
    if (got != 0) return -1;
    int64_t count = 0;
    for (const unsigned char c : cached) count += c & 1;
    return count;
}

// Runs in card order are mapped and bring the image in a window ahead; a
// run a little way on from the last (entries spread over the card) is left
// to be read, and brings in nothing ahead.
TEST_F(SectorSourceTest, OnlyRunsInCardOrderBringInMoreThanThemselves) {
    const QString path = dir.filePath(QStringLiteral("sparse.img"));
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        ASSERT_TRUE(file.resize(int64_t{256} << 20));
    }
    const auto image = ImageSectorSource::Open(path);
    ASSERT_NE(image, nullptr);
    constexpr size_t kRun = 64 * 1024;
    constexpr int64_t kMiB = 1 << 20;
    const struct {
        const char* name;
        int64_t first;  // sector of the second run; the first starts at sector 1
        bool windowAhead;
    } cases[] = {
        {"right after", 1 + int64_t{kRun} / 512, true},
        {"4 MiB on", 1 + int64_t{kRun} / 512 + 4 * kMiB / 512, false},
    };
    int64_t base = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case in a part of the image no case touched.
        const int64_t shift = base / 512;
        // Far from the last run: read, not mapped.
        EXPECT_EQ(image->MappedRun(1 + shift, kRun), nullptr);
        EXPECT_EQ(image->MappedRun(c.first + shift, kRun) != nullptr, c.windowAhead);
        const int64_t end = base + (c.first - 1) * 512 + int64_t{kRun};
        // Past what the kernel reads ahead by itself (up to 8 MiB here).
        const int64_t ahead = PagesCached(path, end + 16 * kMiB, 8 * kMiB);
        ASSERT_GE(ahead, 0);
        if (c.windowAhead)
            EXPECT_GT(ahead, 0);
        else
            EXPECT_EQ(ahead, 0);
        if (c.windowAhead) image->ReleaseMappedRun(c.first + shift, kRun);
        base += 96 * kMiB;
    }
}

TEST_F(SectorSourceTest, OpenRefusesWhatIsNoFile) {
    EXPECT_EQ(ImageSectorSource::Open(dir.filePath(QStringLiteral("missing.img"))), nullptr);
    EXPECT_EQ(ImageSectorSource::Open(dir.path()), nullptr);
    EXPECT_EQ(ImageSectorSource::Open(QString()), nullptr);
}

// A device reader that knows no sizes and reads nothing.
class SizelessReader : public DeviceReader {
public:
    // Only the read is overridden; the size comes from the base class, which leaves it unknown.
    bool ReadSector(const QString&, int32_t, uint8_t*) override { return false; }
};

TEST_F(SectorSourceTest, DriveReadsThroughTheDeviceReader) {
    RawDeviceReader reader;
    // The same 1300 bytes as a drive: sector 3 fails as a whole, though BytesHeld still counts its
    // 276 bytes.
    DriveSectorSource drive(reader, Write(Pattern(1300)));
    EXPECT_TRUE(drive.IsDrive());
    EXPECT_EQ(drive.ByteCount(), 1300);
    std::array<uint8_t, kSectorSize> buffer{};
    ASSERT_TRUE(drive.ReadSector(2, buffer.data()));
    EXPECT_EQ(buffer[0], static_cast<uint8_t>(PatternByte(512)));
    EXPECT_FALSE(drive.ReadSector(3, buffer.data()));  // whole sectors only
    // The device reader takes a 32-bit sector number, so a larger one must fail and not wrap round
    // to another sector.
    EXPECT_FALSE(drive.ReadSector(int64_t{INT32_MAX} + 1, buffer.data()));
    EXPECT_EQ(drive.BytesHeld(3), 276u);

    SizelessReader sizeless;
    DriveSectorSource unknown(sizeless, QStringLiteral("/dev/sdz"));
    EXPECT_EQ(unknown.ByteCount(), std::nullopt);
    // With the size unknown, a sector from 1 on counts as fully held; sector 0 lies before the
    // start whatever the size.
    EXPECT_EQ(unknown.BytesHeld(1), 512u);
    EXPECT_EQ(unknown.BytesHeld(0), 0u);
}

TEST_F(SectorSourceTest, PartOfAShortEndCountsForAnImageOnly) {
    // A failed read still counts for an image when the sector is the one the image ends in and no
    // more bytes are wanted than it holds: 276 of sector 3 pass, 277 do not. An image of 1536
    // bytes ends at the very start of sector 4, so 0 bytes of sector 4 pass, while 0 bytes of
    // sector 4 in 1300 do not, as that image ends in sector 3.
    const struct {
        int64_t size;
        int64_t n;
        size_t bytes;
        bool imageRead;
    } cases[] = {
        {1300, 3, 276, true},
        {1300, 3, 277, false},
        {1300, 3, 0, true},
        {1300, 4, 0, false},
        {1536, 4, 0, true},
        {1536, 4, 1, false},
        {1300, 0, 0, false},
        {1300, INT64_MAX, 0, false},
        // A whole sector whose read failed (an I/O error) did not come.
        {1536, 3, 512, false},
        {1536, 2, 100, false},
    };
    RawDeviceReader reader;
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.size << " bytes, sector " << c.n << ", " << c.bytes);
        const QString path = Write(Pattern(c.size));
        const auto image = ImageSectorSource::Open(path);
        ASSERT_NE(image, nullptr);
        DriveSectorSource drive(reader, path);
        EXPECT_EQ(SectorPartRead(*image, c.n, c.bytes, false), c.imageRead);
        // The drive is given the same file and the same numbers, and a part never counts for it.
        EXPECT_FALSE(SectorPartRead(drive, c.n, c.bytes, false));
    }
}

TEST_F(SectorSourceTest, AnImageCutShortAfterOpeningEndsWhereItNowEnds) {
    // Opened at 2048 bytes, then cut to 1100: sector 3 now holds 76 bytes and
    // sector 4 none. What is gone must not count as read.
    const QByteArray bytes = Pattern(2048);
    const QString path = Write(bytes);
    const auto image = ImageSectorSource::Open(path);
    ASSERT_NE(image, nullptr);
    ASSERT_TRUE(QFile::resize(path, 1100));
    std::array<uint8_t, kSectorSize> sector{};
    sector.fill(0xEE);
    EXPECT_FALSE(image->ReadSector(3, sector.data()));
    // The length follows the file as it is now and is not kept from opening.
    EXPECT_EQ(image->ByteCount(), 1100);
    // The read failed, yet the 1100 - 1024 = 76 bytes still there were copied.
    EXPECT_EQ(QByteArray(reinterpret_cast<const char*>(sector.data()), 76), bytes.mid(1024, 76));
    EXPECT_TRUE(SectorPartRead(*image, 3, 76, false));
    EXPECT_FALSE(SectorPartRead(*image, 3, 77, false));
    EXPECT_FALSE(SectorPartRead(*image, 4, 1, false));
    EXPECT_FALSE(image->ReadRun(2, 1024, sector.data()));
}

}  // namespace
}  // namespace gpscard
