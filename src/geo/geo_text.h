#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <optional>

#include "card/card_layout.h"
#include "platform/core/json_line.h"
#include "platform/core/number_text.h"

namespace gpscard {

// The entry's stored date and time as universal time; empty when either is
// impossible.
std::optional<QDateTime> EntryUtcDateTime(const TocEntry& entry);
// "2024-03-05T23:30:07Z"
QByteArray UtcTimeText(const QDateTime& utc);

// The entry's file name as Unicode; characters XML cannot carry become "_".
QString EntryFileName(const TocEntry& entry);
QString VolumeName(const QByteArray& volumeLabel);

// Text and attribute content for XML.
QByteArray XmlEscaped(const QString& text);
// A relative path as a URI reference: each segment percent-encoded.
QByteArray PathReference(const QString& path);

}  // namespace gpscard
