#pragma once

#include <QString>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "platform/core/raw_device.h"

namespace gpscard {

// The medium the commands read the card from, sector by sector: a loaded
// card image or a drive. Sectors are numbered from 1; sector n is bytes
// (n - 1) * 512 .. n * 512 - 1.
class SectorSource {
public:
    virtual ~SectorSource() = default;

    // Reads sector n into the 512-byte buffer; true only when all 512 bytes
    // came. A failed read may leave part of the buffer written.
    virtual bool ReadSector(int64_t n, uint8_t* buffer) = 0;
    // The medium's length in bytes; nothing when it can't be told.
    virtual std::optional<int64_t> ByteCount() = 0;
    // Whether the medium is a drive, read through the device reader.
    virtual bool IsDrive() const = 0;
    // Reads `bytes` bytes from the start of sector `first` on into `out` in
    // as few reads as it can; false when any of it did not come (which sector
    // failed is then found by reading them one by one). The default reads
    // nothing.
    virtual bool ReadRun(int64_t first, size_t bytes, uint8_t* out) {
        (void)first, (void)bytes, (void)out;
        return false;
    }
    // The `bytes` bytes from the start of sector `first` on as they lie in a
    // mapping of the medium, to be handed to the kernel (a write to a file)
    // without a copy of their own; nothing when the medium is not mapped or
    // does not hold them all. Only the kernel may read them: when the file
    // is cut short meanwhile, a read of the mapping fails there instead of
    // ending the program. The default maps nothing.
    virtual const uint8_t* MappedRun(int64_t first, size_t bytes) {
        (void)first, (void)bytes;
        return nullptr;
    }
    // Done with a run MappedRun gave: its pages leave the program's memory
    // (they stay in the page cache), so that copying a large image does not
    // make the program look that large. A source may hold on to a few runs'
    // worth before it lets them go.
    virtual void ReleaseMappedRun(int64_t first, size_t bytes) { (void)first, (void)bytes; }

    // How many bytes of sector n the medium holds: 512, fewer at a short
    // end, 0 outside it (and below sector 1). A medium of unknown length is
    // taken to hold every sector from 1 on.
    size_t BytesHeld(int64_t n);

    // Room for a run of `bytes` bytes read from the source, kept from run to
    // run: a fresh buffer for each would be handed back to the system and
    // faulted in anew every time.
    uint8_t* RunRoom(size_t bytes);

private:
    std::vector<uint8_t> runRoom_;
};

// A card image file, read in place: nothing of it is held in memory. Its
// length is measured when it is opened, and taken as shorter when a read
// finds that the file now ends earlier (it was cut short meanwhile), so that
// what is gone counts as outside the image instead of as read.
class ImageSectorSource : public SectorSource {
public:
    // Opens the file read-only; nothing when it can't be opened or is a folder.
    static std::unique_ptr<ImageSectorSource> Open(const QString& path);
    ~ImageSectorSource() override;
    ImageSectorSource(const ImageSectorSource&) = delete;
    ImageSectorSource& operator=(const ImageSectorSource&) = delete;

    // A sector the image holds only in part (at a short end) copies the part
    // it holds, leaves the rest of the buffer as it was, and fails; a sector
    // wholly past the end, or below 1, fails and leaves the buffer alone.
    bool ReadSector(int64_t n, uint8_t* buffer) override;
    std::optional<int64_t> ByteCount() override { return size_; }
    bool IsDrive() const override { return false; }
    bool ReadRun(int64_t first, size_t bytes, uint8_t* out) override;
    // The whole file is mapped on the first call; a file that can't be
    // mapped (too large for the address space, not a regular file) maps
    // nothing, and its runs are read.
    const uint8_t* MappedRun(int64_t first, size_t bytes) override;
    void ReleaseMappedRun(int64_t first, size_t bytes) override;

    const QString& Path() const { return path_; }

private:
    ImageSectorSource(int fd, int64_t size, QString path);

    int fd_;
    int64_t size_;
    QString path_;
    void ReleaseWindow();
    // Reads `bytes` bytes at `offset` whole; a file found to end before them
    // is taken to end there.
    bool ReadAt(int64_t offset, size_t bytes, uint8_t* out);

    // What the program holds of the mapping at a time: the runs within one
    // window of it (or one run, when it is larger).
    static constexpr int64_t kWindowBytes = 32 * 1024 * 1024;

    enum class Mapping { NotTried, Mapped, Failed } mapping_ = Mapping::NotTried;
    const uint8_t* mapped_ = nullptr;
    size_t mappedBytes_ = 0;
    struct Span {
        int64_t from = 0, to = 0;
    } window_;              // bytes of the mapping brought in and not yet released
    int64_t lastEnd_ = -1;  // where the last run given ends
};

// A drive, read through the device reader (which opens nothing for writing).
class DriveSectorSource : public SectorSource {
public:
    DriveSectorSource(DeviceReader& device, QString drive);

    // Sector numbers past the device reader's 32-bit range fail.
    bool ReadSector(int64_t n, uint8_t* buffer) override;
    // Asks the device reader each time.
    std::optional<int64_t> ByteCount() override;
    bool IsDrive() const override { return true; }
    bool ReadRun(int64_t first, size_t bytes, uint8_t* out) override {
        return device_.ReadRun(drive_, first, bytes, out);
    }

    const QString& Drive() const { return drive_; }

private:
    DeviceReader& device_;
    QString drive_;
};

// Whether the first `bytes` bytes of sector n came, after a read of it that
// returned `read`: a whole sector always; an image also when its short end
// holds those bytes, since an image made from a card ends inside its last
// file's last sector. A sector the image holds whole whose read failed did
// not come. A drive hands over whole sectors only.
bool SectorPartRead(SectorSource& source, int64_t n, size_t bytes, bool read);

}  // namespace gpscard
