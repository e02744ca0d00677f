// gpscard-cli: the card work of the window, for scripts and machines without
// a desktop. Needs no display: QtCore (and the system bus for udisks2) only.
#include <malloc.h>

#include <QCoreApplication>

#include "cli/interrupt.h"
#include "cli/run.h"

int main(int argc, char** argv) {
    // A tagged picture is a buffer of a megabyte or more, made and freed
    // for every picture. Left to the allocator's defaults each one is a
    // fresh mapping whose pages the kernel zeroes and faults in one by one
    // (about 490,000 faults for a gigabyte of photos, most of the run's
    // time); kept in the heap, the next picture reuses the same pages.
    mallopt(M_MMAP_THRESHOLD, 64 << 20);
    mallopt(M_TRIM_THRESHOLD, 256 << 20);
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("gpscard-cli"));
    gpscard::cli::InstallInterruptHandler();
    return gpscard::cli::Run(QCoreApplication::arguments().mid(1));
}
