// The window's start, as the program's main starts it, against a minimal Qt
// window holding the same controls: each a process of its own, from its
// start until its window is shown and painted once.
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QSlider>
#include <QSpinBox>
#include <QTextEdit>
#include <QTreeWidget>
#include <memory>
#include <vector>

#include "app/Unit1.h"
#include "app/real_services.h"
#include "bench_form.h"
#include "cases.h"
#include "child_process.h"
#include "platform/core/number_text.h"
#include "platform/core/pending_files.h"
#include "platform/widgets/program_look.h"

namespace gpscard::bench {
namespace {

// The nearest of a widget's classes that Qt itself has.
QByteArray QtClassOf(const QObject& object) {
    // Climbs from the object's own class to its bases and stops at the first name starting with
    // 'Q'. A class Foo derived from QPushButton gives "QPushButton". QObject ends every such
    // chain, so the fallback is hardly reached.
    const QMetaObject* meta = object.metaObject();
    while (meta && !QByteArray(meta->className()).startsWith('Q')) meta = meta->superClass();
    return meta ? QByteArray(meta->className()) : QByteArrayLiteral("QWidget");
}

// A plain widget of that class, or of QWidget for one this list lacks.
QWidget* PlainWidget(const QByteArray& kind, const QString& text, QWidget* parent) {
    // The names are compared exactly, so a QFrame, say, becomes a bare QWidget. The parent owns
    // the new widget in every case.
    if (kind == "QPushButton") return new QPushButton(text, parent);
    if (kind == "QLabel") return new QLabel(text, parent);
    if (kind == "QCheckBox") return new QCheckBox(text, parent);
    if (kind == "QRadioButton") return new QRadioButton(text, parent);
    if (kind == "QGroupBox") return new QGroupBox(text, parent);
    if (kind == "QLineEdit") return new QLineEdit(text, parent);
    if (kind == "QPlainTextEdit") return new QPlainTextEdit(text, parent);
    if (kind == "QTextEdit") return new QTextEdit(text, parent);
    if (kind == "QSlider") return new QSlider(Qt::Horizontal, parent);
    if (kind == "QScrollBar") return new QScrollBar(Qt::Vertical, parent);
    if (kind == "QComboBox") return new QComboBox(parent);
    if (kind == "QSpinBox") return new QSpinBox(parent);
    if (kind == "QProgressBar") return new QProgressBar(parent);
    if (kind == "QListWidget") return new QListWidget(parent);
    if (kind == "QTreeWidget") return new QTreeWidget(parent);
    return new QWidget(parent);
}

// The window's own children, one line each: class, place and size in the
// window, and text.
int WriteControls(const QString& path) {
    BenchForm bench;
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly)) throw BenchError(QStringLiteral("cannot write ") + path);
    TForm1& form = bench.form();
    // The first line holds only the window's width and height; ProbePlainWindow relies on finding
    // these two numbers there.
    file.write(QByteArray::number(form.width()) + ' ' + QByteArray::number(form.height()) + '\n');
    int count = 0;
    // The search goes down through all levels, so controls inside a group box are listed as well.
    for (const QWidget* widget : form.findChildren<QWidget*>()) {
        // Parts that Qt makes inside a control come with the control.
        if (widget->objectName().startsWith(QLatin1String("qt_"))) continue;
        ++count;
        // Places are taken relative to the window, not to the direct parent, because the plain
        // window puts all controls straight into itself.
        const QPoint at = widget->mapTo(&form, QPoint(0, 0));
        // A widget without a text property gives an empty string. Percent encoding keeps spaces
        // and line breaks out of the line, which is split at spaces later: "a b" is written as
        // "a%20b".
        const QVariant text = widget->property("text");
        file.write(QtClassOf(*widget) + ' ' + QByteArray::number(at.x()) + ' ' +
                   QByteArray::number(at.y()) + ' ' + QByteArray::number(widget->width()) + ' ' +
                   QByteArray::number(widget->height()) + ' ' +
                   text.toString().toUtf8().toPercentEncoding() + '\n');
    }
    return count;
}

// Grabbing the window renders it, so its painting is part of the measured time. The result serves
// as the process's exit code: 0 when painted, 3 when the grab came back empty.
int Painted(QWidget& window) {
    window.show();
    QApplication::processEvents();
    return window.grab().isNull() ? 3 : 0;
}

}  // namespace

int ProbeWindowStart(QApplication& app) {
    // As the program's main starts it.
    QApplication::setApplicationName(QStringLiteral("gpscard"));
    InstallQtTranslation(app);
    QApplication::setWindowIcon(ProgramIcon());
    InitDecimalSeparatorFromLocale();
    RemovePendingFilesOnSignals();
    // Declared before the form, so the services are destroyed after the form that uses them.
    RealServices services;
    TForm1 form(services.Services());
    CenterOnScreen(form);
    return Painted(form);
}

// Returns 2 when the list cannot be read or its first line is not a size, which stays distinct
// from the 3 of a failed painting.
int ProbePlainWindow(const QString& controls) {
    QFile file(controls);
    if (!file.open(QIODevice::ReadOnly)) return 2;
    const QList<QByteArray> size = file.readLine().trimmed().split(' ');
    if (size.size() != 2) return 2;
    QWidget window;
    window.resize(size[0].toInt(), size[1].toInt());
    while (!file.atEnd()) {
        const QList<QByteArray> f = file.readLine().trimmed().split(' ');
        // An empty text leaves a space at the line's end, which trimming removes, so five fields
        // are a complete control. For those, value(5) gives an empty array where an index would be
        // out of range.
        if (f.size() < 5) continue;
        QWidget* widget = PlainWidget(
            f[0], QString::fromUtf8(QByteArray::fromPercentEncoding(f.value(5))), &window);
        widget->setGeometry(f[1].toInt(), f[2].toInt(), f[3].toInt(), f[4].toInt());
    }
    return Painted(window);
}

// The list of controls is written once, before the measuring. Each run of either side then starts
// this program anew, and the floor's time includes reading the list.
std::vector<ResultLine> WindowStartCase(const BenchConfig& config) {
    CaseFolder folder(config, QStringLiteral("window_start"));
    const QString controls = folder.Path(QStringLiteral("controls.txt"));
    const int count = WriteControls(controls);
    const QString out = folder.Path(QStringLiteral("stdout.txt"));
    const auto start = [&](const QStringList& args) {
        // The running and the checking function are separate copies of their captures and outlive
        // this lambda, so they share the exit code through a pointer. It starts at -1, which the
        // check would reject.
        auto code = std::make_shared<int>(-1);
        return Step{{},
                    [=, &config] { *code = RunProgram(config.self, args, out); },
                    [=] {
                        if (*code != 0)
                            throw BenchError(
                                QStringLiteral("%1 exited with %2").arg(args.value(0)).arg(*code));
                    }};
    };
    const Step plain = start({QStringLiteral("probe-plain-window"), controls});
    const Step ours = start({QStringLiteral("probe-window"), QStringLiteral("-")});
    // At least nine runs are made, however few are configured: 5 becomes 9, while 20 stays 20.
    const int repeats = std::max(config.repeats, 9);
    return {RatioLine(
        QStringLiteral("window start (floor: Qt window, the same %1 controls)").arg(count),
        MeasurePair(repeats, plain, ours), 1.3)};
}

}  // namespace gpscard::bench
