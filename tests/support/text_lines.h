#pragma once

#include <QByteArray>
#include <QByteArrayList>

namespace gpscard {

// The bytes of a text file as the program writes its memos: every line, the
// last one included, followed by CR LF; no lines give no bytes.
inline QByteArray JoinLinesCrLf(const QByteArrayList& lines) {
    QByteArray text;
    for (const QByteArray& line : lines) text += line + "\r\n";
    return text;
}

}  // namespace gpscard
