#include "platform/dbus/udisks_watch.h"

#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <QDBusVariant>
#include <QFile>
#include <QMap>
#include <QObject>
#include <QVariantMap>
#include <atomic>

#include "platform/dbus/udisks_names.h"

namespace gpscard {
namespace {

using namespace udisks;

const QString kProperties = QStringLiteral("org.freedesktop.DBus.Properties");
constexpr int kQueryTimeoutMs = 10'000;

QString NewConnectionName() {
    static std::atomic<int> counter{0};
    return QStringLiteral("gpscard-udisks-watch-%1").arg(counter++);
}

}  // namespace

class UdisksWatch::Receiver : public QObject {
    Q_OBJECT
public:
    explicit Receiver(const QString& address)
        : name_(address.isEmpty() ? QString() : NewConnectionName()),
          connection_(address.isEmpty() ? QDBusConnection::systemBus()
                                        : QDBusConnection::connectToBus(address, name_)) {
        qDBusRegisterMetaType<InterfaceProperties>();
        qDBusRegisterMetaType<ManagedObjects>();
    }
    ~Receiver() override {
        if (!name_.isEmpty()) QDBusConnection::disconnectFromBus(name_);
    }

    bool Start() {
        if (!connection_.isConnected()) return false;
        // An empty path takes the signal from every object of the service.
        const bool added = connection_.connect(kService, kRootPath, kObjectManagerInterface,
                                               QStringLiteral("InterfacesAdded"), this,
                                               SLOT(Signal(QDBusMessage)));
        const bool changed = connection_.connect(kService, QString(), kProperties,
                                                 QStringLiteral("PropertiesChanged"), this,
                                                 SLOT(Signal(QDBusMessage)));
        return added && changed;
    }

    QStringList Present() {
        QDBusMessage call = QDBusMessage::createMethodCall(
            kService, kRootPath, kObjectManagerInterface, QStringLiteral("GetManagedObjects"));
        const QDBusMessage reply = connection_.call(call, QDBus::Block, kQueryTimeoutMs);
        QStringList paths;
        if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty()) return paths;
        const auto objects = qdbus_cast<ManagedObjects>(reply.arguments().constFirst());
        for (const InterfaceProperties& interfaces : objects) {
            const auto block = interfaces.constFind(kBlockInterface);
            if (block == interfaces.cend()) continue;
            if (block->value(QStringLiteral("Size")).toLongLong() <= 0 &&
                block->contains(QStringLiteral("Size")))
                continue;
            const QString path = DevicePathOf(block->value(QStringLiteral("Device")));
            if (!path.isEmpty()) paths << path;
        }
        return paths;
    }

    QStringList TakeArrived() { return std::exchange(arrived_, {}); }

public slots:
    void Signal(const QDBusMessage& message) {
        const QList<QVariant> arguments = message.arguments();
        if (message.member() == QStringLiteral("InterfacesAdded") && arguments.size() >= 2) {
            const auto interfaces = qdbus_cast<InterfaceProperties>(arguments.at(1));
            const auto block = interfaces.constFind(kBlockInterface);
            if (block == interfaces.cend()) return;
            if (block->contains(QStringLiteral("Size")) &&
                block->value(QStringLiteral("Size")).toLongLong() <= 0)
                return;
            Arrive(DevicePathOf(block->value(QStringLiteral("Device"))));
        } else if (message.member() == QStringLiteral("PropertiesChanged") &&
                   arguments.size() >= 2 && arguments.at(0).toString() == kBlockInterface) {
            const QVariantMap changed = qdbus_cast<QVariantMap>(arguments.at(1));
            const auto size = changed.constFind(QStringLiteral("Size"));
            if (size == changed.cend() || size->toLongLong() <= 0) return;
            Arrive(DeviceOf(message.path()));
        }
    }

private:
    void Arrive(const QString& device) {
        if (!device.isEmpty() && !arrived_.contains(device)) arrived_ << device;
    }

    QString DeviceOf(const QString& objectPath) {
        QDBusMessage call = QDBusMessage::createMethodCall(kService, objectPath, kProperties,
                                                           QStringLiteral("Get"));
        call.setArguments({kBlockInterface, QStringLiteral("Device")});
        const QDBusMessage reply = connection_.call(call, QDBus::Block, kQueryTimeoutMs);
        if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty()) return {};
        return DevicePathOf(qvariant_cast<QDBusVariant>(reply.arguments().constFirst()).variant());
    }

    QString name_;
    QDBusConnection connection_;
    QStringList arrived_;
};

UdisksWatch::UdisksWatch(QString busAddress) : receiver_(std::make_unique<Receiver>(busAddress)) {}

UdisksWatch::~UdisksWatch() = default;

bool UdisksWatch::Start() { return receiver_->Start(); }

QStringList UdisksWatch::Present() { return receiver_->Present(); }

QStringList UdisksWatch::TakeArrived() { return receiver_->TakeArrived(); }

}  // namespace gpscard

#include "udisks_watch.moc"
