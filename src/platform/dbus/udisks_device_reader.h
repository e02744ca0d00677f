#pragma once

#include <QString>
#include <optional>

#include "platform/core/raw_device.h"
#include "platform/dbus/udisks_client.h"

namespace gpscard {

// "Kein Lesezugriff auf /dev/sdb - Berechtigung fehlt."
QString NoReadAccessText(const QString& device);

// Reads devices as RawDeviceReader does; a device the user may not open
// (a card reader's node belongs to root and the disk group) is opened through
// the udisks2 service instead, which may ask for a password. Within a session
// each device is asked for once, as the base class keeps what it opened.
class UdisksDeviceReader : public RawDeviceReader {
public:
    // `busAddress` empty: the system bus.
    explicit UdisksDeviceReader(QString busAddress = {});

    // The first refusal since the last call: the service's own message, or
    // NoReadAccessText when the service is missing or could not help.
    std::optional<QString> TakeAccessProblem() override;

protected:
    int OpenDevice(const QString& device) override;
    // Opens the path itself, read-only; -1 with errno set when it can't.
    virtual int OpenDirectly(const QString& device);

private:
    void NoteAccessProblem(const QString& text);

    UdisksClient udisks_;
    std::optional<QString> accessProblem_;
};

}  // namespace gpscard
