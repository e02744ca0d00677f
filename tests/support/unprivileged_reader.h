#pragma once

#include <fcntl.h>
#include <gtest/gtest.h>
#include <QString>
#include <cerrno>
#include <vector>

#include "platform/dbus/udisks_device_reader.h"

namespace gpscard::testing {

// Tests run as root, who may open anything. This reader is refused every
// path under /dev/ that it opens itself, as a normal user is refused a card
// reader's node, so those reach udisks2; other paths open as usual. Every
// descriptor it ends up with must be read-only and closed on exec.
class UnprivilegedReader : public UdisksDeviceReader {
public:
    using UdisksDeviceReader::UdisksDeviceReader;
    std::vector<int> descriptors;

protected:
    int OpenDirectly(const QString& device) override {
        if (device.startsWith(QStringLiteral("/dev/"))) {
            errno = EACCES;
            return -1;
        }
        return UdisksDeviceReader::OpenDirectly(device);
    }
    int OpenDevice(const QString& device) override {
        const int fd = UdisksDeviceReader::OpenDevice(device);
        if (fd >= 0) {
            EXPECT_EQ(fcntl(fd, F_GETFL) & O_ACCMODE, O_RDONLY);
            EXPECT_TRUE(fcntl(fd, F_GETFD) & FD_CLOEXEC);
            descriptors.push_back(fd);
        }
        return fd;
    }
};

}  // namespace gpscard::testing
