// gpscard-cli: the card work of the window, for scripts and machines without
// a desktop. Needs no display: QtCore (and the system bus for udisks2) only.
#include <QCoreApplication>

#include "cli/interrupt.h"
#include "cli/run.h"

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("gpscard-cli"));
    gpscard::cli::InstallInterruptHandler();
    return gpscard::cli::Run(QCoreApplication::arguments().mid(1));
}
