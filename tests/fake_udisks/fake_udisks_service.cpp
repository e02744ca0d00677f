// A stand-in for the udisks2 disk service, for tests on a private bus. It
// owns org.freedesktop.UDisks2 and speaks just what gpscard uses: the object
// manager, Manager.ResolveDevice and Block.OpenDevice, for one block device
// whose content is a regular file, and that device's drive.
//
//   gpscard_fake_udisks --bus ADDRESS --device /dev/x --file PATH --log FILE
//       [--answer serve|refuse|dismiss|writable] [--no-resolve]
//       [--listed-as device|preferred] [--removable 0|1] [--connection-bus usb]
//       [--announce-after MS]
//
// With --announce-after, the device is not there at first: after MS
// milliseconds it comes, announced by InterfacesAdded, as a card reader
// plugged in is.
// Every call is logged to FILE as one line. Prints "ready" once it owns the
// name.
#include <fcntl.h>
#include <unistd.h>
#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <QDBusUnixFileDescriptor>
#include <QDBusVirtualObject>
#include <QFile>
#include <QMap>
#include <QStringList>
#include <QTimer>
#include <QVariantMap>
#include <cstdio>

namespace {

using InterfaceProperties = QMap<QString, QVariantMap>;
using ManagedObjects = QMap<QDBusObjectPath, InterfaceProperties>;

// Main registers the service object here with SubPath, so calls to the two paths below also reach
// handleMessage. They must stay beneath this root.
const QString kRoot = QStringLiteral("/org/freedesktop/UDisks2");
const QString kBlockPath = QStringLiteral("/org/freedesktop/UDisks2/block_devices/fake_card");
const QString kDrivePath = QStringLiteral("/org/freedesktop/UDisks2/drives/Fake_Card_Reader");

// Text values are stored unchecked. An answer other than refuse, dismiss or writable serves
// read-only, and a listedAs other than device counts as preferred.
struct Options {
    QString bus, device, file, log;
    QString answer = QStringLiteral("serve");
    bool resolve = true;
    QString listedAs = QStringLiteral("device");
    bool removable = true;
    QString connectionBus = QStringLiteral("usb");
    int announceAfterMs = -1;  // -1: there from the start
};

// The appended zero is part of the value, as udisks2 sends device names as zero-terminated byte
// arrays: "/dev/x" becomes seven bytes.
QByteArray NulTerminated(const QString& path) { return QFile::encodeName(path) + '\0'; }

class FakeUdisks : public QDBusVirtualObject {
public:
    // The parameter has been moved from by the time present_ is set, so the test reads options_,
    // which must stay declared before present_. A delay of 0 also starts without the device; only
    // a negative one has it there at once.
    explicit FakeUdisks(Options options)
        : options_(std::move(options)), present_(options_.announceAfterMs < 0) {}

    // The device comes, and the service says so.
    void Announce(QDBusConnection& connection) {
        // Must come before Objects(), which returns an empty map while this is false; the loop
        // below would then send nothing.
        present_ = true;
        Log(QStringLiteral("InterfacesAdded"));
        const ManagedObjects objects = Objects();
        // One signal goes out per object. The map is sorted by path, so the block device is
        // announced before its drive, but by then GetManagedObjects already lists both.
        for (auto it = objects.cbegin(); it != objects.cend(); ++it) {
            QDBusMessage signal = QDBusMessage::createSignal(
                kRoot, QStringLiteral("org.freedesktop.DBus.ObjectManager"),
                QStringLiteral("InterfacesAdded"));
            signal.setArguments({QVariant::fromValue(it.key()), QVariant::fromValue(it.value())});
            connection.send(signal);
        }
    }

    QString introspect(const QString&) const override { return {}; }

    // Calls are told apart by member name, and for two of them by path; the interface is not
    // compared. Each branch logs before the reply is sent.
    bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override {
        const QString member = message.member();
        QDBusMessage reply;
        if (member == QStringLiteral("GetManagedObjects") && message.path() == kRoot) {
            Log(QStringLiteral("GetManagedObjects"));
            reply = message.createReply(QVariant::fromValue(Objects()));
        } else if (member == QStringLiteral("ResolveDevice") && options_.resolve) {
            reply = ResolveDevice(message);
        } else if (member == QStringLiteral("OpenDevice") && message.path() == kBlockPath) {
            reply = OpenDevice(message);
        } else {
            // With --no-resolve, ResolveDevice lands here too: it is logged as "unknown
            // ResolveDevice" and refused like a method the service does not have. OpenDevice on a
            // path other than the block device's ends the same way.
            Log(QStringLiteral("unknown ") + member);
            reply =
                message.createErrorReply(QStringLiteral("org.freedesktop.DBus.Error.UnknownMethod"),
                                         QStringLiteral("No such method ") + member);
        }
        connection.send(reply);
        // True marks the message as handled, so Qt sends no reply of its own besides the one
        // above.
        return true;
    }

private:
    ManagedObjects Objects() const {
        // The configured name appears under just one of the two properties. With --device /dev/x
        // and --listed-as preferred, Device holds /dev/fake-other-name and PreferredDevice holds
        // /dev/x, so a client finds the card only if it looks at the second.
        const bool byDevice = options_.listedAs == QStringLiteral("device");
        const QString other = QStringLiteral("/dev/fake-other-name");
        ManagedObjects objects;
        if (!present_) return objects;
        objects[QDBusObjectPath(kBlockPath)][QStringLiteral("org.freedesktop.UDisks2.Block")] = {
            {QStringLiteral("Device"), NulTerminated(byDevice ? options_.device : other)},
            {QStringLiteral("PreferredDevice"), NulTerminated(byDevice ? other : options_.device)},
            {QStringLiteral("Drive"), QVariant::fromValue(QDBusObjectPath(kDrivePath))},
            {QStringLiteral("ReadOnly"), false}};
        // The key must equal the block's Drive property, which is how a client gets from the
        // device to Removable and ConnectionBus.
        objects[QDBusObjectPath(kDrivePath)][QStringLiteral("org.freedesktop.UDisks2.Drive")] = {
            {QStringLiteral("Removable"), options_.removable},
            {QStringLiteral("ConnectionBus"), options_.connectionBus}};
        return objects;
    }

    QDBusMessage ResolveDevice(const QDBusMessage& message) {
        // A map inside a message arrives still marshalled, and qdbus_cast unpacks it. A missing
        // argument gives an empty map and so an empty path.
        const QVariantMap byPath = qdbus_cast<QVariantMap>(message.arguments().value(0));
        const QString path = byPath.value(QStringLiteral("path")).toString();
        Log(QStringLiteral("ResolveDevice path=") + path);
        QList<QDBusObjectPath> found;
        // The comparison is on the exact text. A path that does not match gets an empty list as a
        // normal reply, not an error.
        if (path == options_.device) found << QDBusObjectPath(kBlockPath);
        return message.createReply(QVariant::fromValue(found));
    }

    QDBusMessage OpenDevice(const QDBusMessage& message) {
        const QString mode = message.arguments().value(0).toString();
        const QVariantMap options = qdbus_cast<QVariantMap>(message.arguments().value(1));
        const QVariant flags = options.value(QStringLiteral("flags"));
        const QVariant interaction = options.value(QStringLiteral("auth.no_user_interaction"));
        // Type names are logged beside the values so that a test can check what was sent on the
        // bus: a boolean true reads bool:true, and an absent option reads "none:". Logging first
        // means refused calls leave a line too.
        Log(QStringLiteral("OpenDevice mode=%1 flags=%2:%3 auth.no_user_interaction=%4:%5 keys=%6")
                .arg(mode, flags.typeName() ? flags.typeName() : "none", flags.toString(),
                     interaction.typeName() ? interaction.typeName() : "none",
                     interaction.toString(), options.keys().join(u',')));

        // Both refusals come before the mode check, so they apply whatever mode was asked for.
        if (options_.answer == QStringLiteral("refuse"))
            return message.createErrorReply(
                QStringLiteral("org.freedesktop.UDisks2.Error.NotAuthorized"),
                QStringLiteral("Not authorized to perform operation (fake)"));
        if (options_.answer == QStringLiteral("dismiss"))
            return message.createErrorReply(
                QStringLiteral("org.freedesktop.UDisks2.Error.NotAuthorizedDismissed"),
                QStringLiteral("The authentication dialog was dismissed (fake)"));
        if (mode != QStringLiteral("r"))
            return message.createErrorReply(QStringLiteral("org.freedesktop.UDisks2.Error.Failed"),
                                            QStringLiteral("fake serves mode r only"));

        // With writable, a client that asked for mode r is handed a descriptor that also permits
        // writing.
        const int access = options_.answer == QStringLiteral("writable") ? O_RDWR : O_RDONLY;
        const int fd = ::open(QFile::encodeName(options_.file).constData(), access | O_CLOEXEC);
        if (fd < 0)
            return message.createErrorReply(QStringLiteral("org.freedesktop.UDisks2.Error.Failed"),
                                            QStringLiteral("fake cannot open its file"));
        // The descriptor object keeps its own copy.
        const QDBusUnixFileDescriptor handed(fd);
        ::close(fd);
        return message.createReply(QVariant::fromValue(handed));
    }

    // The file is opened and closed for each line, so a line is written out before the reply it
    // belongs to is sent. A client that has its answer can already find the call in the log. If
    // the file cannot be opened, the line is dropped.
    void Log(const QString& line) {
        QFile log(options_.log);
        if (log.open(QIODevice::Append)) log.write(line.toUtf8() + '\n');
    }

    Options options_;
    bool present_;
};

Options ParseArguments(const QStringList& args) {
    Options options;
    for (int i = 1; i < args.size(); ++i) {
        const QString& key = args[i];
        // The one option without a value, so it must be handled before the next argument is
        // consumed.
        if (key == QStringLiteral("--no-resolve")) {
            options.resolve = false;
            continue;
        }
        // Past the end this yields an empty string instead of failing. An unknown option also
        // consumes the argument after it.
        const QString value = args.value(++i);
        if (key == QStringLiteral("--bus"))
            options.bus = value;
        else if (key == QStringLiteral("--device"))
            options.device = value;
        else if (key == QStringLiteral("--file"))
            options.file = value;
        else if (key == QStringLiteral("--log"))
            options.log = value;
        else if (key == QStringLiteral("--answer"))
            options.answer = value;
        else if (key == QStringLiteral("--listed-as"))
            options.listedAs = value;
        else if (key == QStringLiteral("--removable"))
            options.removable = value == u'1';
        else if (key == QStringLiteral("--connection-bus"))
            options.connectionBus = value;
        else if (key == QStringLiteral("--announce-after"))
            options.announceAfterMs = value.toInt();
    }
    return options;
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    // Qt D-Bus can marshal these map types only once they are registered, and both
    // GetManagedObjects and InterfacesAdded carry them.
    qDBusRegisterMetaType<InterfaceProperties>();
    qDBusRegisterMetaType<ManagedObjects>();
    const Options options = ParseArguments(QCoreApplication::arguments());

    QDBusConnection bus = QDBusConnection::connectToBus(options.bus, QStringLiteral("fake"));
    if (!bus.isConnected()) {
        std::fprintf(stderr, "fake udisks: cannot connect to %s\n", qPrintable(options.bus));
        return 1;
    }
    FakeUdisks service(options);
    // The object is registered before the name is claimed, so a client that sees the name appear
    // finds the object in place.
    if (!bus.registerVirtualObject(kRoot, &service, QDBusConnection::SubPath) ||
        !bus.registerService(QStringLiteral("org.freedesktop.UDisks2"))) {
        std::fprintf(stderr, "fake udisks: cannot register\n");
        return 1;
    }
    // The same limit as in the constructor: exactly when the device starts absent is an
    // announcement scheduled. The lambda refers to locals of main, which stay alive while
    // app.exec() runs.
    if (options.announceAfterMs >= 0)
        QTimer::singleShot(options.announceAfterMs, [&] { service.Announce(bus); });
    std::printf("ready\n");
    // Output to a pipe is normally held in a buffer; without the flush, a waiting test would not
    // see the line while the event loop runs.
    std::fflush(stdout);
    return app.exec();
}
