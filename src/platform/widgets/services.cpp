#include "platform/widgets/services.h"

#include <QApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFileDialog>
#include <QMessageBox>
#include <QSettings>
#include <QStringList>
#include <QUrl>

namespace gpscard {

QString QtFileFilter(const QString& filter) {
    const QStringList parts = filter.split(u'|');
    QStringList out;
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2)
        out << QStringLiteral("%1 (%2)").arg(parts[i], QString(parts[i + 1]).replace(u';', u' '));
    return out.join(QStringLiteral(";;"));
}

namespace {

// The program keeps no settings, yet Qt's own dialog reads its history, last
// folder and view from the user's QtProject.conf when it opens and writes
// them back when it closes, even when cancelled. Settings of the user scope
// go to a path that can hold no file, so neither happens.
void KeepSettingsOutOfTheUsersFolder() {
    static const bool redirected = [] {
        const QString nowhere = QStringLiteral("/dev/null");
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, nowhere);
        QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, nowhere);
        return true;
    }();
    (void)redirected;
}

std::optional<QString> RunDialog(QWidget* parent, const QString& title, const QString& filter,
                                 QFileDialog::AcceptMode mode) {
    KeepSettingsOutOfTheUsersFolder();
    // Qt's own dialog: it behaves the same on every desktop and opens with
    // the focus in its file-name field.
    QFileDialog dialog(parent, title, QDir::currentPath(), QtFileFilter(filter));
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setAcceptMode(mode);
    if (mode == QFileDialog::AcceptSave) {
        dialog.setOption(QFileDialog::DontConfirmOverwrite);
        dialog.setFileMode(QFileDialog::AnyFile);
    } else {
        dialog.setFileMode(QFileDialog::ExistingFile);
    }
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return std::nullopt;
    return dialog.selectedFiles().constFirst();
}

}  // namespace

std::optional<QString> QtFileDialogs::GetOpenFileName(QWidget* parent, const QString& title,
                                                      const QString& filter) {
    return RunDialog(parent, title, filter, QFileDialog::AcceptOpen);
}

std::optional<QString> QtFileDialogs::GetSaveFileName(QWidget* parent, const QString& title,
                                                      const QString& filter) {
    return RunDialog(parent, title, filter, QFileDialog::AcceptSave);
}

std::optional<QString> QtFileDialogs::GetExistingDirectory(QWidget* parent, const QString& title) {
    KeepSettingsOutOfTheUsersFolder();
    // The platform's own folder dialog, with the captions of Qt's German
    // translation where the desktop has none.
    const QString dir = QFileDialog::getExistingDirectory(parent, title, QDir::currentPath());
    if (dir.isEmpty()) return std::nullopt;
    return dir;
}

bool QtFileDialogs::OpenFile(const QString& path) {
    return QDesktopServices::openUrl(QUrl::fromLocalFile(path));
}

void MessageErrorBox::Show(QWidget* parent, const QString& text) {
    QMessageBox box(QMessageBox::Critical, QApplication::applicationDisplayName(), text,
                    QMessageBox::Ok, parent);
    box.exec();
}

}  // namespace gpscard
