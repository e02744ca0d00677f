#pragma once

#include <QHash>
#include <QString>
#include <cstdint>
#include <optional>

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
};

class RawDeviceReader : public DeviceReader {
public:
    ~RawDeviceReader() override;
    bool ReadSector(const QString& device, int32_t n, uint8_t* buffer) override;
    std::optional<int64_t> DeviceSize(const QString& device) override;
    void BeginSession() override;
    void EndSession() override;

protected:
    // Opens the device read-only; -1 when it can't be opened.
    virtual int OpenDevice(const QString& device);

private:
    void CloseAll();

    int sessionDepth_ = 0;
    QHash<QString, int> open_;  // device -> descriptor, -1 for a failed open
};

}  // namespace gpscard
