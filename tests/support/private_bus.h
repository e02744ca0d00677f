#pragma once

#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

namespace gpscard::testing {

// How the stand-in udisks2 service (tests/fake_udisks) behaves.
struct FakeUdisksSetup {
    QString device;  // the block device path it knows
    QString file;    // the regular file OpenDevice hands out
    // serve: a read-only descriptor; refuse: not authorised; dismiss: the
    // password prompt was cancelled; writable: a descriptor open for writing.
    QString answer = QStringLiteral("serve");
    bool resolve = true;                          // offers Manager.ResolveDevice
    QString listedAs = QStringLiteral("device");  // device | preferred: which property holds it
    bool removable = true;
    QString connectionBus = QStringLiteral("usb");
};

// A D-Bus bus of the test's own: a dbus-daemon started for it, and on
// request the stand-in udisks2 service on it. Both are ended by their process
// ids when it goes.
class PrivateBus {
public:
    PrivateBus();
    ~PrivateBus();
    PrivateBus(const PrivateBus&) = delete;
    PrivateBus& operator=(const PrivateBus&) = delete;

    // The bus address; empty when the daemon did not start (see Problem()).
    const QString& Address() const { return address_; }
    const QString& Problem() const { return problem_; }

    // Starts the stand-in service; false (see Problem()) when it did not come up.
    bool StartUdisks(const FakeUdisksSetup& setup);
    // The calls the service has answered, one line each, in order.
    QStringList UdisksCalls() const;

private:
    static void End(QProcess& process);

    QTemporaryDir dir_;
    QProcess daemon_;
    QProcess service_;
    QString address_;
    QString problem_;
};

}  // namespace gpscard::testing
