#include "platform/widgets/services.h"

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>
#include <QProcess>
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

namespace {

// xdg-open, given a little while to fail: its status when it ended within
// two seconds, else 0, the program it started still running. It runs in
// the background of a shell that ends at once, so the browser outlives
// neither the wait nor this program's end. The path is an argument, never
// part of the script.
const char* const kOpenScript =
    "err=$(mktemp) || exit 125\n"
    "xdg-open \"$1\" </dev/null >/dev/null 2>\"$err\" &\n"
    "pid=$!\n"
    "i=0\n"
    "while [ $i -lt 20 ]; do\n"
    "  if ! kill -0 \"$pid\" 2>/dev/null; then\n"
    "    wait \"$pid\"; status=$?\n"
    "    cat \"$err\" >&2; rm -f \"$err\"; exit $status\n"
    "  fi\n"
    "  sleep 0.1; i=$((i + 1))\n"
    "done\n"
    "rm -f \"$err\"\n";

// What xdg-open's exit status means (xdg-open(1)), and the last line it said.
QString OpenFailure(int status, const QByteArray& said) {
    QString why;
    switch (status) {
        case 1:
            why = QStringLiteral("Fehler in der Befehlszeile von xdg-open");
            break;
        case 2:
            why = QStringLiteral("die Datei fehlt");
            break;
        case 3:
            why = QStringLiteral("kein Programm für diese Datei gefunden");
            break;
        case 4:
            why = QStringLiteral("der Browser ließ sich nicht starten");
            break;
        case 127:
            return QStringLiteral("xdg-open fehlt (Paket xdg-utils)");
        default:
            why = QStringLiteral("xdg-open endete mit Status %1").arg(status);
    }
    const QList<QByteArray> lines = said.trimmed().split('\n');
    if (!lines.isEmpty() && !lines.last().trimmed().isEmpty())
        why += QStringLiteral(" (%1)").arg(QString::fromLocal8Bit(lines.last().trimmed()));
    return why;
}

}  // namespace

bool QtFileDialogs::OpenFile(const QString& path, QString& why) {
    QProcess process;
    process.start(QStringLiteral("/bin/sh"),
                  {QStringLiteral("-c"), QString::fromLatin1(kOpenScript), QStringLiteral("sh"),
                   QFileInfo(path).absoluteFilePath()});
    if (!process.waitForFinished(10000) || process.exitStatus() != QProcess::NormalExit) {
        why = QStringLiteral("xdg-open antwortet nicht");
        return false;
    }
    if (process.exitCode() == 0) return true;
    why = OpenFailure(process.exitCode(), process.readAllStandardError());
    return false;
}

void MessageErrorBox::Show(QWidget* parent, const QString& text) {
    QMessageBox box(QMessageBox::Critical, QApplication::applicationDisplayName(), text,
                    QMessageBox::Ok, parent);
    box.exec();
}

}  // namespace gpscard
