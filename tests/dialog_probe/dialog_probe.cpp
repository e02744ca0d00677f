// Runs the program's file dialogs once each and answers them itself: the open
// dialog confirms the file named on the command line, the save dialog is
// cancelled. Prints the view each dialog opened in, the texts of its buttons
// and labels, and what it answered, so that a test can run it with a
// configuration folder and a locale of its choosing. Qt's translation is
// installed as the program installs it.
#include <QApplication>
#include <QFileDialog>
#include <QLabel>
#include <QPushButton>
#include <QTextStream>
#include <QTimer>

#include "platform/widgets/program_look.h"
#include "platform/widgets/services.h"

namespace {

QTextStream out(stdout);

// Answers the next file dialog once it is shown.
void AnswerNextDialog(const QString& confirm) {
    QTimer::singleShot(0, [confirm] {
        for (QWidget* widget : QApplication::topLevelWidgets()) {
            auto* dialog = qobject_cast<QFileDialog*>(widget);
            if (!dialog || !dialog->isVisible()) continue;
            out << "view: " << (dialog->viewMode() == QFileDialog::Detail ? "detail" : "list")
                << '\n';
            QStringList texts;
            for (const QPushButton* button : dialog->findChildren<QPushButton*>())
                if (button->isVisible() && !button->text().isEmpty()) texts << button->text();
            for (const QLabel* label : dialog->findChildren<QLabel*>())
                if (label->isVisible() && !label->text().isEmpty()) texts << label->text();
            out << "texts: " << texts.join(u'|') << '\n';
            if (confirm.isEmpty()) {
                dialog->reject();
            } else {
                dialog->selectFile(confirm);
                static_cast<QDialog*>(dialog)->accept();  // as the OK button does
            }
            return;
        }
        AnswerNextDialog(confirm);
    });
}

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    if (argc != 2) return 2;
    gpscard::InstallQtTranslation(app);
    gpscard::QtFileDialogs dialogs;

    AnswerNextDialog(QString::fromLocal8Bit(argv[1]));
    const std::optional<QString> opened =
        dialogs.GetOpenFileName(nullptr, QStringLiteral("Öffnen"), QStringLiteral("Alle|*"));
    out << "opened: " << opened.value_or(QStringLiteral("-")) << '\n';

    AnswerNextDialog(QString());
    const std::optional<QString> saved =
        dialogs.GetSaveFileName(nullptr, QStringLiteral("Speichern"), QStringLiteral("Alle|*"));
    out << "saved: " << saved.value_or(QStringLiteral("-")) << '\n';
    out.flush();
    return 0;
}
