#pragma once

#include <QString>
#include <QTimeZone>
#include <optional>

namespace gpscard {

// A time zone as people write it: "UTC", an offset "+01:00" / "-05:30", or
// a zone name such as "Europe/Berlin". Empty when it names no zone.
std::optional<QTimeZone> ParseZone(const QString& text);

}  // namespace gpscard
