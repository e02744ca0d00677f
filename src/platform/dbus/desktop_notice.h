#pragma once

#include <QString>

namespace gpscard {

// Shows a notification on the desktop through org.freedesktop.Notifications
// on the session bus; false, and nothing shown, when the session has no
// such service (no desktop, no session bus).
bool ShowDesktopNotice(const QString& summary, const QString& body);

}  // namespace gpscard
