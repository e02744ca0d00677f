// Writes the demo card image to the path given on the command line.
#include <QGuiApplication>
#include <cstdio>
#include <exception>

#include "samples/demo_card.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s OUTPUT.img\n", argv[0]);
        return 2;
    }
    // The captions need fonts, hence a GUI application, but never a display;
    // the same platform everywhere also keeps the pictures' pixels the same.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    try {
        const QString path = QString::fromLocal8Bit(argv[1]);
        if (!gpscard::demo::WriteDemoCard(path)) {
            std::fprintf(stderr, "cannot write %s\n", argv[1]);
            return 1;
        }
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
    return 0;
}
