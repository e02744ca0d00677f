#pragma once

#include <sys/types.h>
#include <QHash>
#include <QString>
#include <cstdint>
#include <optional>
#include <vector>

namespace gpscard {

constexpr int kSectorSize = 512;

// Reads 512-byte sectors of a device (a block device or any file) by number,
// counted from 1. Never opens anything for writing.
class DeviceReader {
public:
    virtual ~DeviceReader() = default;

    // Reads sector n (bytes (n - 1) * 512 .. n * 512 - 1) into `buffer`.
    // True only when all 512 bytes came; a sector number below 1 fails.
    // A failed read may leave part of the buffer written.
    virtual bool ReadSector(const QString& device, int32_t n, uint8_t* buffer) = 0;

    // Between BeginSession and the matching EndSession a device, once opened,
    // stays open: closing the last descriptor of a block device drops its
    // cache, which makes per-sector open and close two hundred times slower.
    // Sessions nest; the outermost EndSession closes everything.
    virtual void BeginSession() {}
    virtual void EndSession() {}

    // The device's size in bytes, told without reading it: the length of a
    // regular file, the capacity of a block device; nothing when it can't be
    // told. Lets loops over a damaged card's tables stop at the card's end.
    virtual std::optional<int64_t> DeviceSize(const QString& device) {
        (void)device;
        return std::nullopt;
    }

    // Why a device could not be read for want of permission, the first time
    // since the last call; nothing when there was no such failure. Lets the
    // form say once per command why the card stays unreadable.
    virtual std::optional<QString> TakeAccessProblem() { return std::nullopt; }

    // How many sectors the device read behind the last ReadSector fetched:
    // 1 for a sector read on its own, a whole block's sectors when that call
    // read ahead, 0 when the sector came out of a block read earlier. Lets a
    // card rate share a block read's time among the sectors it brought.
    virtual int SectorsOfLastRead() const { return 1; }

    // Reads `bytes` bytes from the start of sector `first` on into `out` with
    // as few reads as the system allows; false when any of it did not come,
    // and then nothing is said about which sector failed: read them one by
    // one to find it. The default reads nothing.
    virtual bool ReadRun(const QString& device, int64_t first, size_t bytes, uint8_t* out) {
        (void)device, (void)first, (void)bytes, (void)out;
        return false;
    }
};

// Bytes a session reads ahead from a device, aligned to their own size.
constexpr int64_t kReadAheadBytes = 1 << 20;

// Within a session, a run of consecutive sectors is read ahead in aligned
// blocks of `readAheadBytes` and handed out of the block: one system call per
// block instead of one per sector. A lone sector (the Master-TOC, an entry)
// is read on its own. A block that fails, or comes short inside the device,
// is read again sector by sector, so every unreadable sector fails exactly as
// it does when read on its own; at the device's end the sectors the block
// did bring are handed out and the rest read on their own.
class RawDeviceReader : public DeviceReader {
public:
    // `readAheadBytes` is a multiple of the sector size; one sector turns
    // reading ahead off.
    explicit RawDeviceReader(int64_t readAheadBytes = kReadAheadBytes);
    ~RawDeviceReader() override;
    bool ReadSector(const QString& device, int32_t n, uint8_t* buffer) override;
    std::optional<int64_t> DeviceSize(const QString& device) override;
    void BeginSession() override;
    void EndSession() override;
    int SectorsOfLastRead() const override { return sectorsOfLastRead_; }
    // Within a session only, and not when reading ahead is off. A run
    // within one block that fails with an error leaves that block to be
    // read sector by sector, as a block that failed itself.
    bool ReadRun(const QString& device, int64_t first, size_t bytes, uint8_t* out) override;

protected:
    // Opens the device read-only; -1 when it can't be opened.
    virtual int OpenDevice(const QString& device);
    // One positioned read, as pread(2): the bytes read, 0 at the end, -1 with
    // errno set on an error.
    virtual ssize_t ReadAt(int fd, uint8_t* buffer, size_t count, int64_t offset);

private:
    struct OpenedDevice {
        int fd = -1;                   // -1 for a device that would not open
        int64_t lastSector = 0;        // the sector read last, 0 for none
        int64_t blockFirst = 0;        // first sector the block holds, 0 for none
        int64_t blockSectors = 0;      // whole sectors it holds
        int64_t failedBlockFirst = 0;  // a block that is read sector by sector
        std::vector<uint8_t> block;
    };

    bool ReadWholeSector(int fd, int64_t n, uint8_t* buffer);
    bool ReadInSession(OpenedDevice& open, int64_t n, uint8_t* buffer);
    void LoadBlock(OpenedDevice& open, int64_t blockFirst);
    OpenedDevice& Opened(const QString& device);
    void CloseAll();

    int64_t sectorsPerBlock_;
    int sessionDepth_ = 0;
    int sectorsOfLastRead_ = 1;
    QHash<QString, OpenedDevice> open_;
};

}  // namespace gpscard
