#pragma once

#include <QByteArray>
#include <QString>

namespace gpscard::cli {

// Text from the card (or any text not our own) made safe to reach a terminal
// or a line-based file: tab, line ends and backslash as \t, \n, \r and \\,
// every other C0 control, DEL and C1 control (U+0080 to U+009F) as \xNN, and
// every byte that is no part of valid UTF-8 as \xNN, so no escape sequence of
// a terminal passes and every line stays one line.
QByteArray TerminalText(const QByteArray& utf8);
inline QByteArray TerminalText(const QString& text) { return TerminalText(text.toUtf8()); }

}  // namespace gpscard::cli
