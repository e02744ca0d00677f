/*
 * Asks the session bus whether a notification service runs or can be started, and only then sends
 * it one blocking Notify call, whose reply decides the result.
 */
#include "platform/dbus/desktop_notice.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QStringList>
#include <QVariantMap>

namespace gpscard {

bool ShowDesktopNotice(const QString& summary, const QString& body) {
    const QString service = QStringLiteral("org.freedesktop.Notifications");
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected() || !bus.interface()) return false;
    // A service that can be started on demand counts as there.
    const QDBusReply<bool> registered = bus.interface()->isServiceRegistered(service);
    const QDBusReply<QStringList> activatable =
        bus.interface()->call(QStringLiteral("ListActivatableNames"));
    // Either answer is enough, and a failed query counts as a no, so both must fail before the
    // notice is given up.
    if (!(registered.isValid() && registered.value()) &&
        !(activatable.isValid() && activatable.value().contains(service)))
        return false;
    QDBusMessage notify =
        QDBusMessage::createMethodCall(service, QStringLiteral("/org/freedesktop/Notifications"),
                                       service, QStringLiteral("Notify"));
    // D-Bus matches arguments by type, hence uint{0} (replaces no earlier notice) and int{-1} (the
    // server picks the display time).
    notify.setArguments({QStringLiteral("gpscard"), uint{0}, QStringLiteral("gpscard"), summary,
                         body, QStringList(), QVariantMap(), int{-1}});
    // Blocks the caller for up to five seconds; an error or a timeout comes back as an
    // ErrorMessage and gives false.
    const QDBusMessage reply = bus.call(notify, QDBus::Block, 5'000);
    return reply.type() == QDBusMessage::ReplyMessage;
}

}  // namespace gpscard
