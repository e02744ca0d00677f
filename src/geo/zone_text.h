#pragma once

#include <QString>
#include <QTimeZone>
#include <optional>

namespace gpscard {

// A time zone as people write it: "UTC", an offset from "-12:00" to
// "+14:00", or a name of the system's zone database such as "Europe/Berlin"
// or "Etc/UTC". Empty when it names no zone.
std::optional<QTimeZone> ParseZone(const QString& text);

}  // namespace gpscard
