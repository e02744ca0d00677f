#include "support/private_bus.h"

#include <QFile>

namespace gpscard::testing {
namespace {

// Generous: these only guard against a hung helper, they time nothing.
constexpr int kStartWaitMs = 20'000;

// A bus that lets everyone talk to everyone and starts no services itself,
// so a missing service stays missing.
QByteArray BusConfig(const QString& socketPath) {
    return QByteArrayLiteral(
               "<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-Bus Bus Configuration "
               "1.0//EN\"\n \"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">\n"
               "<busconfig>\n  <type>session</type>\n  <listen>unix:path=") +
           QFile::encodeName(socketPath) +
           QByteArrayLiteral(
               "</listen>\n  <auth>EXTERNAL</auth>\n"
               "  <policy context=\"default\">\n"
               "    <allow send_destination=\"*\"/>\n    <allow receive_sender=\"*\"/>\n"
               "    <allow own=\"*\"/>\n"
               "  </policy>\n</busconfig>\n");
}

// The first line the process prints, or empty when none comes.
QString FirstLine(QProcess& process) {
    // Output may arrive in pieces, so this waits until a whole line is buffered; the time limit
    // starts anew with each piece. The wait also fails when the process exits, so a helper that
    // dies early doesn't cost the full limit.
    while (!process.canReadLine()) {
        if (!process.waitForReadyRead(kStartWaitMs)) return {};
    }
    return QString::fromUtf8(process.readLine()).trimmed();
}

}  // namespace

PrivateBus::PrivateBus() {
    if (!dir_.isValid()) {
        problem_ = QStringLiteral("no temporary directory");
        return;
    }
    const QString config = dir_.filePath(QStringLiteral("bus.conf"));
    QFile file(config);
    if (!file.open(QIODevice::WriteOnly) || file.write(BusConfig(dir_.filePath("bus"))) < 0) {
        problem_ = QStringLiteral("cannot write ") + config;
        return;
    }
    // Flushes the buffered config to disk; the daemon reads the file as soon as it starts.
    file.close();

    // Keeps error output out of the address line and available for problem_.
    daemon_.setProcessChannelMode(QProcess::SeparateChannels);
    // --nofork keeps the daemon our direct child, so that End() signals the right process.
    daemon_.start(QStringLiteral("dbus-daemon"),
                  {QStringLiteral("--config-file=") + config, QStringLiteral("--nofork"),
                   QStringLiteral("--print-address")});
    if (!daemon_.waitForStarted(kStartWaitMs)) {
        problem_ = QStringLiteral("dbus-daemon did not start: ") + daemon_.errorString();
        return;
    }
    address_ = FirstLine(daemon_);
    if (address_.isEmpty())
        problem_ = QStringLiteral("dbus-daemon printed no address: ") +
                   QString::fromLocal8Bit(daemon_.readAllStandardError());
}

PrivateBus::~PrivateBus() {
    // The service goes first, while its bus is still up. Both have ended before dir_, destroyed
    // after this body, removes the socket and the log.
    End(service_);
    End(daemon_);
}

void PrivateBus::End(QProcess& process) {
    if (process.state() == QProcess::NotRunning) return;
    process.terminate();  // SIGTERM to this child's own id
    if (!process.waitForFinished(kStartWaitMs)) {
        process.kill();
        process.waitForFinished(kStartWaitMs);
    }
}

bool PrivateBus::StartUdisks(const FakeUdisksSetup& setup) {
    if (address_.isEmpty()) return false;
    QStringList args = {QStringLiteral("--bus"),
                        address_,
                        QStringLiteral("--device"),
                        setup.device,
                        QStringLiteral("--file"),
                        setup.file,
                        QStringLiteral("--log"),
                        dir_.filePath(QStringLiteral("calls.log")),
                        QStringLiteral("--answer"),
                        setup.answer,
                        QStringLiteral("--listed-as"),
                        setup.listedAs,
                        QStringLiteral("--removable"),
                        setup.removable ? "1" : "0",
                        QStringLiteral("--connection-bus"),
                        setup.connectionBus};
    if (!setup.resolve) args << QStringLiteral("--no-resolve");
    service_.start(QStringLiteral(GPSCARD_FAKE_UDISKS), args);
    if (FirstLine(service_) == QStringLiteral("ready")) return true;
    problem_ = QStringLiteral("the stand-in service did not come up: ") +
               QString::fromLocal8Bit(service_.readAllStandardError());
    return false;
}

QStringList PrivateBus::UdisksCalls() const {
    QFile log(dir_.filePath(QStringLiteral("calls.log")));
    // A log that can't be opened gives the same empty list as a log without calls.
    if (!log.open(QIODevice::ReadOnly)) return {};
    return QString::fromUtf8(log.readAll()).split(u'\n', Qt::SkipEmptyParts);
}

}  // namespace gpscard::testing
