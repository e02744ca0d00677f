#pragma once

#include <QByteArray>
#include <QDBusObjectPath>
#include <QFile>
#include <QMap>
#include <QString>
#include <QVariant>
#include <QVariantMap>

namespace gpscard::udisks {

// The disk service's names on the bus, for its client and its watch.
inline const QString kService = QStringLiteral("org.freedesktop.UDisks2");
inline const QString kRootPath = QStringLiteral("/org/freedesktop/UDisks2");
inline const QString kBlockInterface = QStringLiteral("org.freedesktop.UDisks2.Block");
inline const QString kObjectManagerInterface = QStringLiteral("org.freedesktop.DBus.ObjectManager");

using InterfaceProperties = QMap<QString, QVariantMap>;
using ManagedObjects = QMap<QDBusObjectPath, InterfaceProperties>;

// Block.Device and Block.PreferredDevice are NUL-terminated byte strings.
inline QString DevicePathOf(const QVariant& value) {
    QByteArray bytes = value.toByteArray();
    const qsizetype end = bytes.indexOf('\0');
    if (end >= 0) bytes.truncate(end);
    return QFile::decodeName(bytes);
}

}  // namespace gpscard::udisks
