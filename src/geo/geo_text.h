#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <optional>

#include "card/card_layout.h"

namespace gpscard {

// The shortest plain decimal text (never exponent notation) that reads back
// as the single-precision value the card stored; `value` is that value
// widened to double.
QByteArray StoredRealText(double value);
// The same text into [first, last), which holds 64 bytes; returns its end.
char* StoredRealChars(double value, char* first, char* last);

// The entry's stored date and time as universal time; empty when either is
// impossible.
std::optional<QDateTime> EntryUtcDateTime(const TocEntry& entry);
// "2024-03-05T23:30:07Z"
QByteArray UtcTimeText(const QDateTime& utc);

// The entry's file name as Unicode; characters XML cannot carry become "_".
QString EntryFileName(const TocEntry& entry);
QString VolumeName(const QByteArray& volumeLabel);

// A JSON string literal of `text`, quotes included.
QByteArray JsonString(const QString& text);
// Text and attribute content for XML.
QByteArray XmlEscaped(const QString& text);
// A relative path as a URI reference: each segment percent-encoded.
QByteArray PathReference(const QString& path);

}  // namespace gpscard
