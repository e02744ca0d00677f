#include <QApplication>

#include "app/Unit1.h"
#include "app/real_services.h"
#include "platform/core/number_text.h"
#include "platform/core/pending_files.h"
#include "platform/widgets/program_look.h"

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("gpscard"));
    gpscard::InstallQtTranslation(app);
    QApplication::setWindowIcon(gpscard::ProgramIcon());
    // Qt has set the C library's locale from the environment by now.
    gpscard::InitDecimalSeparatorFromLocale();
    // Killed by the session or Ctrl+C, it leaves no half-written temporary file.
    gpscard::RemovePendingFilesOnSignals();

    gpscard::RealServices services;
    gpscard::TForm1 form(services.Services());
    gpscard::CenterOnScreen(form);
    form.show();
    return app.exec();
}
