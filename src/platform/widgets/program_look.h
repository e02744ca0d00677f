#pragma once

#include <QIcon>
#include <QLocale>
#include <QString>

class QApplication;

namespace gpscard {

// Qt's own texts (the file dialogs' buttons and labels, the context menus)
// in German when `locale` is German, from Qt's translation qtbase_de in
// Qt's translations folder (Debian's qt6-translations-l10n). The window's
// own texts are German whatever the locale. True when a translation was
// installed.
bool InstallQtTranslation(QApplication& app, const QLocale& locale = QLocale::system());

// The program's icon: the one installed for the desktop's icon theme, else
// the installed file, else the one in the source tree (a build run in
// place). Null when none of them loads (no SVG support).
QIcon ProgramIcon();

}  // namespace gpscard
