#pragma once

#include <QByteArray>
#include <QStringList>

#include "cli/messages.h"

namespace gpscard::cli {

// A field of a TSV row, escaped as TerminalText escapes it (tabs, line
// ends, backslashes, controls, invalid UTF-8), so every row stays one line
// of the same number of fields and no field reaches a terminal raw.
QByteArray TsvField(const QByteArray& text);
void WriteTsvRow(DataOut& out, const QList<QByteArray>& fields);

}  // namespace gpscard::cli
