#pragma once

#include <QHash>
#include <QString>
#include <memory>
#include <optional>

namespace gpscard {

// A read-only descriptor handed out by udisks2, or why there is none.
struct UdisksOpenResult {
    int fd = -1;  // owned by the caller
    // The service's own message when it refused (not authorised, prompt
    // dismissed); empty when the service is missing or knows no such device.
    QString serviceMessage;
};

// What udisks2 says about the drive behind a block device.
struct UdisksDriveFacts {
    bool removable = false;
    QString connectionBus;  // "usb", "sdio", "ieee1394", or empty
};

// Talks to the udisks2 disk service (org.freedesktop.UDisks2) on the system
// bus, or on the bus at `busAddress` when one is given. Connects on first use,
// so a program that never needs the service never touches the bus.
class UdisksClient {
public:
    explicit UdisksClient(QString busAddress = {});
    ~UdisksClient();
    UdisksClient(const UdisksClient&) = delete;
    UdisksClient& operator=(const UdisksClient&) = delete;

    // Asks the service to open `devicePath` for reading. The service may ask
    // the user for a password first, so the call waits up to two minutes.
    UdisksOpenResult OpenForReading(const QString& devicePath);

    // Device path -> facts of its drive, for every block device the service
    // knows that belongs to a drive; nothing when the service can't be asked.
    std::optional<QHash<QString, UdisksDriveFacts>> DriveFacts();

private:
    class Bus;
    Bus& Connection();

    QString busAddress_;
    std::unique_ptr<Bus> bus_;
};

}  // namespace gpscard
