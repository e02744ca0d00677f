/*
 * Gets read-only descriptors and drive facts from the disk service over D-Bus. A Bus object, made
 * at the first request and kept, holds the connection and sends each call blocking with a timeout.
 * Opening first turns a device path into the service's Block object, then calls OpenDevice on it
 * and duplicates the descriptor out of the reply. Drive facts come from a single listing of the
 * managed objects, joined from block to drive. Failures come back as an empty result, with the
 * service's own message where it gave one.
 */
#include "platform/dbus/udisks_client.h"

#include <fcntl.h>
#include <unistd.h>
#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusError>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <QDBusUnixFileDescriptor>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QVariantMap>
#include <atomic>

#include "platform/dbus/udisks_names.h"

namespace gpscard {
namespace {

using namespace udisks;

const QString kManagerPath = QStringLiteral("/org/freedesktop/UDisks2/Manager");
const QString kManagerInterface = QStringLiteral("org.freedesktop.UDisks2.Manager");
const QString kDriveInterface = QStringLiteral("org.freedesktop.UDisks2.Drive");

// The user may be typing a password meanwhile.
constexpr int kOpenTimeoutMs = 120'000;
constexpr int kQueryTimeoutMs = 10'000;

// Errors of the service's own (org.freedesktop.UDisks2.Error.*) carry a
// message meant for the user; the bus's own errors (no such service, no
// reply) do not.
QString ServiceMessageOf(const QDBusMessage& reply) {
    // An empty text tells the caller there is nothing of the service's to show; UdisksDeviceReader
    // then uses its own wording.
    if (reply.type() != QDBusMessage::ErrorMessage) return {};
    if (!reply.errorName().startsWith(QStringLiteral("org.freedesktop.UDisks2.Error."))) return {};
    return reply.errorMessage();
}

// Separates a service that does not know the call from one that refused or did not answer; only
// the former makes FindBlock scan all objects.
bool IsMissingMethod(const QDBusMessage& reply) {
    const QDBusError::ErrorType type = QDBusError(reply).type();
    return type == QDBusError::UnknownMethod || type == QDBusError::UnknownObject ||
           type == QDBusError::UnknownInterface;
}

void RegisterTypes() {
    // A static initialiser runs once, even when several Bus objects are made at the same time.
    static const bool registered = [] {
        qDBusRegisterMetaType<InterfaceProperties>();
        qDBusRegisterMetaType<ManagedObjects>();
        return true;
    }();
    (void)registered;
}

// Both fields empty means that no block was found and the service gave no reason.
struct BlockLookup {
    QString path;  // the Block object; empty when none was found
    QString serviceMessage;
};

}  // namespace

// Owns the connection: the shared system bus when the address is empty, otherwise a private one
// under a name of its own.
class UdisksClient::Bus {
public:
    explicit Bus(const QString& address)
        : name_(address.isEmpty() ? QString() : NewConnectionName()),
          connection_(address.isEmpty() ? QDBusConnection::systemBus()
                                        : QDBusConnection::connectToBus(address, name_)) {
        RegisterTypes();
    }
    ~Bus() {
        // Only a private connection is closed here; the system bus is shared with the rest of the
        // process and has no name_ set.
        if (!name_.isEmpty()) QDBusConnection::disconnectFromBus(name_);
    }

    bool IsConnected() const { return connection_.isConnected(); }

    // Without descriptor passing an OpenDevice reply could not carry the file, so OpenForReading
    // checks this before asking anything.
    bool CanPassDescriptors() const {
        return connection_.isConnected() &&
               (connection_.connectionCapabilities() & QDBusConnection::UnixFileDescriptorPassing);
    }

    QDBusMessage Call(const QString& path, const QString& interface, const QString& method,
                      const QVariantList& arguments, int timeoutMs) {
        QDBusMessage call = QDBusMessage::createMethodCall(kService, path, interface, method);
        call.setArguments(arguments);
        // Lets the service put up a password prompt; without this flag it may refuse at once where
        // authorisation is needed.
        call.setInteractiveAuthorizationAllowed(true);
        return connection_.call(call, QDBus::Block, timeoutMs);
    }

    std::optional<ManagedObjects> Objects() {
        const QDBusMessage reply = Call(kRootPath, kObjectManagerInterface,
                                        QStringLiteral("GetManagedObjects"), {}, kQueryTimeoutMs);
        if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
            return std::nullopt;
        return qdbus_cast<ManagedObjects>(reply.arguments().constFirst());
    }

    BlockLookup FindBlock(const QString& devicePath) {
        const QVariantMap byPath{{QStringLiteral("path"), devicePath}};
        const QDBusMessage reply =
            Call(kManagerPath, kManagerInterface, QStringLiteral("ResolveDevice"),
                 {byPath, QVariantMap()}, kQueryTimeoutMs);
        if (reply.type() == QDBusMessage::ReplyMessage && !reply.arguments().isEmpty()) {
            // An empty list is a valid answer, the device being unknown, and gives an empty path
            // without a scan. Of several blocks the first is taken.
            const auto blocks = qdbus_cast<QList<QDBusObjectPath>>(reply.arguments().constFirst());
            return {blocks.isEmpty() ? QString() : blocks.constFirst().path(), {}};
        }
        // Services older than ResolveDevice: look through every object.
        if (!IsMissingMethod(reply)) return {{}, ServiceMessageOf(reply)};
        return {ScanForBlock(devicePath), {}};
    }

private:
    static QString NewConnectionName() {
        // connectToBus hands back the existing connection when a name is already in use, so each
        // Bus needs a fresh number; atomic, so that threads can't draw the same one.
        static std::atomic<int> counter{0};
        return QStringLiteral("gpscard-udisks-%1").arg(counter++);
    }

    QString ScanForBlock(const QString& devicePath) {
        const std::optional<ManagedObjects> objects = Objects();
        if (!objects) return {};
        // Lets a link to the device match the node it points to. It is empty when the path doesn't
        // exist, and the isEmpty check below keeps that from matching an object without a device
        // path.
        const QString canonical = QFileInfo(devicePath).canonicalFilePath();
        for (auto it = objects->cbegin(); it != objects->cend(); ++it) {
            const auto block = it.value().constFind(kBlockInterface);
            if (block == it.value().cend()) continue;
            for (const char* property : {"Device", "PreferredDevice"}) {
                const QString path = DevicePathOf(block->value(QLatin1String(property)));
                if (!path.isEmpty() && (path == devicePath || path == canonical))
                    return it.key().path();
            }
        }
        return {};
    }

    // Must stay declared before connection_: members are initialised in this order, and
    // connectToBus reads name_.
    QString name_;
    QDBusConnection connection_;
};

UdisksClient::UdisksClient(QString busAddress) : busAddress_(std::move(busAddress)) {}

// Defined here, where Bus is complete, because unique_ptr needs the full type to delete it.
UdisksClient::~UdisksClient() = default;

UdisksClient::Bus& UdisksClient::Connection() {
    // A Bus that could not connect is kept too, so later requests find it unconnected and return
    // empty.
    if (!bus_) bus_ = std::make_unique<Bus>(busAddress_);
    return *bus_;
}

UdisksOpenResult UdisksClient::OpenForReading(const QString& devicePath) {
    Bus& bus = Connection();
    if (!bus.CanPassDescriptors()) return {};
    const BlockLookup block = bus.FindBlock(devicePath);
    if (block.path.isEmpty()) return {-1, block.serviceMessage};

    // Read-only, and no O_EXCL: the card may well be mounted elsewhere.
    const QVariantMap options{{QStringLiteral("flags"), int{O_CLOEXEC}},
                              {QStringLiteral("auth.no_user_interaction"), false}};
    // The service may wait for a password here, hence the longer timeout than for lookups.
    const QDBusMessage reply = bus.Call(block.path, kBlockInterface, QStringLiteral("OpenDevice"),
                                        {QStringLiteral("r"), options}, kOpenTimeoutMs);
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
        return {-1, ServiceMessageOf(reply)};
    const auto handed = qdbus_cast<QDBusUnixFileDescriptor>(reply.arguments().constFirst());
    if (!handed.isValid()) return {};

    // The message keeps its own descriptor and closes it when it goes.
    const int fd = ::fcntl(handed.fileDescriptor(), F_DUPFD_CLOEXEC, 0);
    if (fd < 0) return {};
    // Should F_GETFL itself fail, its -1 masked with O_ACCMODE is not O_RDONLY either, so the
    // descriptor is refused as well.
    if ((::fcntl(fd, F_GETFL) & O_ACCMODE) != O_RDONLY) {
        ::close(fd);  // nothing here may hold a card open for writing
        return {};
    }
    return {fd, {}};
}

std::optional<QHash<QString, UdisksDriveFacts>> UdisksClient::DriveFacts() {
    Bus& bus = Connection();
    if (!bus.IsConnected()) return std::nullopt;
    const std::optional<ManagedObjects> objects = bus.Objects();
    if (!objects) return std::nullopt;

    QHash<QString, UdisksDriveFacts> facts;
    for (const InterfaceProperties& interfaces : *objects) {
        const auto block = interfaces.constFind(kBlockInterface);
        if (block == interfaces.cend()) continue;
        const QDBusObjectPath drivePath =
            qvariant_cast<QDBusObjectPath>(block->value(QStringLiteral("Drive")));
        // The Drive property is only a path; the drive's properties are found under it in the same
        // listing, with no further call. A block whose path leads to no listed object is left out.
        const auto driveObject = objects->constFind(drivePath);
        if (driveObject == objects->cend()) continue;
        const auto drive = driveObject->constFind(kDriveInterface);
        if (drive == driveObject->cend()) continue;

        const UdisksDriveFacts driveFacts{drive->value(QStringLiteral("Removable")).toBool(),
                                          drive->value(QStringLiteral("ConnectionBus")).toString()};
        // Both names lead to the same facts, so a lookup works with either; when they are equal,
        // the second insert just overwrites the first. Partitions of one drive each get their own
        // entry.
        for (const char* property : {"Device", "PreferredDevice"}) {
            const QString path = DevicePathOf(block->value(QLatin1String(property)));
            if (!path.isEmpty()) facts.insert(path, driveFacts);
        }
    }
    return facts;
}

}  // namespace gpscard
