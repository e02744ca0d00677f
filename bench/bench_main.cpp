// gpscard_bench: times the program's loops against floors measured in the
// same run, and prints one line per case.
//
//   gpscard_bench make-inputs DIR
//   gpscard_bench run --inputs DIR [--device PATH] [--repeats N] [--only CASE,...]
#include <QApplication>
#include <QDir>
#include <QStringList>
#include <cstdio>
#include <functional>

#include "cases.h"
#include "child_process.h"
#include "harness.h"
#include "inputs.h"

namespace gpscard::bench {
namespace {

// `key` is the word given to --only and printed by the usage text. `run` returns the finished
// lines of its case, and an exception out of it is turned into an error line by Run.
struct Case {
    const char* key;
    std::function<std::vector<ResultLine>(const BenchConfig&)> run;
};

// The order here is the order of running and printing, whatever order --only names. Usage, IsCase
// and Run all walk this table, so one new row makes a case known to each of them.
const Case kCases[] = {
    {"pictures", PictureExtractionCase},
    {"creation", ImageCreationCase},
    {"status", StatusTextCase},
    {"gps", GpsExportCase},
    {"listing", TocListingCase},
    {"orientation", OrientationCase},
    {"browser", BrowserStepCase},
    {"photos", PhotoBrowserCase},
    {"load", ImageLoadCase},
    {"geotag", GeotagExtractionCase},
    {"spread", SpreadExtractionCase},
    {"gps-memory", GpsMemoryCase},
    {"cli-extract", CliExtractCase},
    {"cli-image", CliImageCase},
    {"cli-list-growth", CliListGrowthCase},
    {"cli-memory", CliMemoryCase},
    {"cli-documents", CliDocumentsCase},
    {"import", ImportCase},
    {"zones", ZoneLookupCase},
    {"local-time", LocalTimeCase},
    {"places", PlaceLookupCase},
    {"map", MapCase},
    {"window-start", WindowStartCase},
};

// Returns 2 so that callers can end with `return Usage()`, which keeps a wrong command line apart
// from the 0 and 1 of a run.
int Usage() {
    std::fprintf(stderr,
                 "usage: gpscard_bench make-inputs DIR\n"
                 "       gpscard_bench run --inputs DIR [--device PATH] [--repeats N] "
                 "[--only CASE,...]\n"
                 "cases:");
    for (const Case& item : kCases) std::fprintf(stderr, " %s", item.key);
    std::fprintf(stderr, "\n");
    return 2;
}

bool IsCase(const QString& key) {
    for (const Case& item : kCases)
        if (key == QLatin1String(item.key)) return true;
    return false;
}

int Run(const QStringList& args, const QString& self) {
    BenchConfig config;
    config.self = self;
    QStringList only;
    // Options come in pairs, and a last word without a partner is left unread here and refused
    // below by the `% 2`. With "--inputs d --repeats" the size is 3: i = 0 takes the pair, i = 2
    // stops the loop, and 3 % 2 = 1 leads to the usage text.
    for (qsizetype i = 0; i + 1 < args.size(); i += 2) {
        const QString& key = args[i];
        const QString& value = args[i + 1];
        // The folder is made absolute because each CaseFolder changes the current directory, after
        // which a relative path would lead elsewhere. A --repeats that is no number reads as 0 and
        // is raised to 1.
        if (key == QLatin1String("--inputs"))
            config.inputs.dir = QDir(value).absolutePath();
        else if (key == QLatin1String("--device"))
            config.device = value;
        else if (key == QLatin1String("--repeats"))
            config.repeats = std::max(1, value.toInt());
        else if (key == QLatin1String("--only"))
            only = value.split(u',');
        else
            return Usage();
    }
    if (config.inputs.dir.isEmpty() || args.size() % 2) return Usage();
    // A mistyped case would run nothing and look like a pass.
    for (const QString& key : only) {
        if (!IsCase(key)) {
            std::fprintf(stderr, "no case %s\n", qPrintable(key));
            return Usage();
        }
    }
    config.workDir = config.inputs.dir + QStringLiteral("/work");

    PrintHeader();
    int failed = 0, errors = 0;
    for (const Case& item : kCases) {
        if (!only.isEmpty() && !only.contains(QLatin1String(item.key))) continue;
        std::vector<ResultLine> lines;
        // One try block per case lets the cases after a failed one still run. `lines` is assigned
        // only when the case returns, so a case that throws halfway is shown by its error line
        // alone.
        try {
            lines = item.run(config);
        } catch (const std::exception& error) {
            lines = {
                ErrorLine(QString::fromLatin1(item.key), QString::fromLocal8Bit(error.what()))};
        }
        for (const ResultLine& line : lines) {
            PrintLine(line);
            if (!line.pass) ++failed;
            // Errors are counted on the lines and not in the catch block, because a case may also
            // return a line that carries an error.
            if (!line.error.isEmpty()) ++errors;
        }
    }
    std::printf("%d of the lines above missed their goal or failed\n", failed);
    // A miss is a finding to report; a case that could not run is a failure.
    return errors > 0 ? 1 : 0;
}

}  // namespace
}  // namespace gpscard::bench

int main(int argc, char** argv) {
    using namespace gpscard::bench;
    // argv[2] is read just below for every mode, so probe-window too has to be called with a
    // further word, although `first` is not handed to it.
    if (argc < 3) return Usage();
    const QString mode = QString::fromLocal8Bit(argv[1]);
    const QString first = QString::fromLocal8Bit(argv[2]);
    // This probe has a try block of its own because it must be over before QApplication is built.
    // argc - 2 and argv + 2 leave out the program name and the mode.
    try {
        // The floor's child needs no window; everything else builds the form.
        if (mode == QLatin1String("probe-rss")) return ProbeChildMemory(argc - 2, argv + 2);
    } catch (const std::exception& error) {
        std::fprintf(stderr, "gpscard_bench: %s\n", error.what());
        return 1;
    }
    // Must come before the QApplication, whose constructor picks the platform plugin. It replaces
    // a value set by the caller, and child processes inherit it.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    try {
        if (mode == QLatin1String("probe-load")) return ProbeImageLoad(first);
        if (mode == QLatin1String("probe-window")) return ProbeWindowStart(app);
        if (mode == QLatin1String("probe-plain-window")) return ProbePlainWindow(first);
        if (mode == QLatin1String("probe-gps")) return ProbeGpsExport(first);
        if (mode == QLatin1String("make-inputs")) {
            QDir().mkpath(first);
            MakeInputs(Inputs{QDir(first).absolutePath()});
            return 0;
        }
        if (mode == QLatin1String("run")) {
            QStringList args;
            // Starts after the mode, so that the first option name stands at index 0, as the pairs
            // in Run need.
            for (int i = 2; i < argc; ++i) args << QString::fromLocal8Bit(argv[i]);
            // argv[0] may be relative, and the cases change the current directory before they
            // start this program again as a child, so the full path is passed.
            return Run(args, QCoreApplication::applicationFilePath());
        }
    } catch (const std::exception& error) {
        std::fprintf(stderr, "gpscard_bench: %s\n", error.what());
        return 1;
    }
    return Usage();
}
