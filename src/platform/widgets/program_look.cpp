/*
 * Gives the program its look from the desktop and Qt: German texts for Qt's own dialogs, and an
 * icon sought in the theme before the files.
 */
#include "platform/widgets/program_look.h"

#include <QApplication>
#include <QFile>
#include <QLibraryInfo>
#include <QTranslator>

namespace gpscard {

bool InstallQtTranslation(QApplication& app, const QLocale& locale) {
    if (locale.language() != QLocale::German) return false;
    // Parented to the application: it lives as long as the texts it gives.
    auto* translator = new QTranslator(&app);
    if (!translator->load(QLocale(QLocale::German), QStringLiteral("qtbase"), QStringLiteral("_"),
                          QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        // Its parent would otherwise keep the empty translator until the application ends.
        delete translator;
        return false;
    }
    return QApplication::installTranslator(translator);
}

QIcon ProgramIcon() {
    for (const QString& file :
         {QStringLiteral(GPSCARD_INSTALLED_ICON), QStringLiteral(GPSCARD_SOURCE_ICON)}) {
        if (!QFile::exists(file)) continue;
        QIcon icon = QIcon::fromTheme(QStringLiteral("gpscard"), QIcon(file));
        // A QIcon made from a file is not null merely because the file can't be drawn, so a trial
        // rendering decides whether the next file is tried.
        if (!icon.pixmap(32, 32).isNull()) return icon;
    }
    return QIcon::fromTheme(QStringLiteral("gpscard"));
}

}  // namespace gpscard
