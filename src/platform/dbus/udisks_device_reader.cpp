#include "platform/dbus/udisks_device_reader.h"

#include <cerrno>
#include <utility>

namespace gpscard {

QString NoReadAccessText(const QString& device) {
    return QStringLiteral("Kein Lesezugriff auf %1 - Berechtigung fehlt.").arg(device);
}

UdisksDeviceReader::UdisksDeviceReader(QString busAddress) : udisks_(std::move(busAddress)) {}

std::optional<QString> UdisksDeviceReader::TakeAccessProblem() {
    return std::exchange(accessProblem_, std::nullopt);
}

int UdisksDeviceReader::OpenDirectly(const QString& device) {
    return RawDeviceReader::OpenDevice(device);
}

int UdisksDeviceReader::OpenDevice(const QString& device) {
    if (device.isEmpty()) return -1;
    errno = 0;
    const int fd = OpenDirectly(device);
    if (fd >= 0) return fd;
    // Only a want of permission is worth asking the service about; a path
    // that names nothing (a fixed disk's item with its model) stays silent.
    if (errno != EACCES && errno != EPERM) return -1;

    const UdisksOpenResult opened = udisks_.OpenForReading(device);
    if (opened.fd >= 0) return opened.fd;
    NoteAccessProblem(opened.serviceMessage.isEmpty() ? NoReadAccessText(device)
                                                      : opened.serviceMessage);
    return -1;
}

void UdisksDeviceReader::NoteAccessProblem(const QString& text) {
    if (!accessProblem_) accessProblem_ = text;
}

}  // namespace gpscard
