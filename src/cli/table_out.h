#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QStringList>

#include "cli/messages.h"

namespace gpscard::cli {

// A field of a TSV row: tabs, line ends and backslashes escaped as \t, \n,
// \r and \\, so every row stays one line of the same number of fields.
QByteArray TsvField(const QByteArray& text);
void WriteTsvRow(DataOut& out, const QList<QByteArray>& fields);

// One JSON object on one line (JSON lines), UTF-8.
void WriteJsonLine(DataOut& out, const QJsonObject& object);

}  // namespace gpscard::cli
