#pragma once

#include <QByteArray>
#include <QString>
#include <QStringView>

namespace gpscard {

// Texts from the card and the files we write are single bytes in the Windows
// ANSI code page (CP1252). They stay bytes; they become Unicode only for display.
QString FromAnsi(const QByteArray& bytes);
// FromAnsi's text put at the end of `out`, with no string of its own between.
void AppendAnsi(QString& out, const QByteArray& bytes);

// Whether every character is ASCII, where UTF-16, CP1252 and UTF-8 agree
// unit for unit.
bool IsAscii(QStringView text);

// Unicode to CP1252; a character the code page lacks becomes "?".
QByteArray ToAnsi(const QString& text);

}  // namespace gpscard
