// import against extract on the same card of photos: what writing every
// picture to the disk, reading it back from there and cataloguing it costs,
// with a backup copy as well; and a re-run that finds nothing new.
#include <QDir>
#include <QFile>
#include <algorithm>

#include "cases.h"
#include "child_process.h"

namespace gpscard::bench {
namespace {

const QString kCli = QStringLiteral(GPSCARD_CLI_PROGRAM);

void ExpectExit(int code, const QString& what) {
    if (code != 0) throw BenchError(QStringLiteral("%1 exited with %2").arg(what).arg(code));
}

// Every picture file below `dir` (the catalog's folder left out).
int64_t PictureFiles(const QString& dir) {
    // Looks exactly one level down: pictures lying in `dir` itself or two folders deep aren't
    // counted. Hidden folders aren't listed without QDir::Hidden, and a missing `dir` gives 0.
    int64_t files = 0;
    QDir root(dir);
    for (const QString& folder : root.entryList(QDir::Dirs | QDir::NoDotAndDotDot))
        files +=
            QDir(root.filePath(folder)).entryList({QStringLiteral("*.jpg")}, QDir::Files).size();
    return files;
}

}  // namespace

// Extract takes the floor's place here: both kinds of import are set against its median. The
// re-run has no such counterpart and gets a limit in milliseconds.
std::vector<ResultLine> ImportCase(const BenchConfig& config) {
    const QString card = config.inputs.LargePhotoCard();
    CaseFolder folder(config, QStringLiteral("import"));
    const QString extracted = folder.Path(QStringLiteral("extracted"));
    const QString library = folder.Path(QStringLiteral("library"));
    const QString backup = folder.Path(QStringLiteral("backup"));
    const QString lines = folder.Path(QStringLiteral("lines.txt"));
    // The sync gets what earlier runs left unwritten onto the disk before the clock starts, so
    // that no run pays for another's writes.
    const auto clear = [](const QStringList& dirs) {
        for (const QString& dir : dirs) QDir(dir).removeRecursively();
        ::sync();
    };
    // `args` and `what` are captured by value because the callers pass temporaries, gone before
    // the step runs. The paths and `clear` are locals of ImportCase that outlive the steps, so
    // references do for them.
    const auto run = [&](const QStringList& args, const QString& what) {
        return Step{
            [&, args] {
                // All three go, whichever step is next: an import must not find the catalog of the
                // one before, or it would have nothing to write.
                clear({extracted, library, backup});
            },
            [&, args, what] { ExpectExit(RunProgram(kCli, args, lines), what); },
            [&, what] {
                // Extract puts its files straight into one folder, import into folders below the
                // library. An empty `dir` stands for the flat case.
                const QString dir = what == QLatin1String("extract") ? QString() : library;
                const int64_t files = dir.isEmpty() ? QDir(extracted).entryList(QDir::Files).size()
                                                    : PictureFiles(dir);
                if (files != kLargePhotoEntries)
                    throw BenchError(QStringLiteral("%1 wrote %2 files").arg(what).arg(files));
            }};
    };
    const Step extract = run({QStringLiteral("extract"), QStringLiteral("-C"), extracted, card},
                             QStringLiteral("extract"));
    const Step import = run({QStringLiteral("import"), QStringLiteral("-C"), library, card},
                            QStringLiteral("import"));
    const Step also = run({QStringLiteral("import"), QStringLiteral("-C"), library,
                           QStringLiteral("--also"), backup, card},
                          QStringLiteral("import --also"));
    // One list of times for each step, in the order given: turns[0] is extract, turns[1] import,
    // turns[2] import --also.
    const std::vector<std::vector<double>> turns =
        TimeInTurns(std::max(config.repeats, 3), {&extract, &import, &also});
    std::vector<ResultLine> results;
    results.push_back(RatioLine(QStringLiteral("import (verified) against extract, 1 GiB photos"),
                                {Median(turns[0]), Median(turns[1])}, 2.0));
    results.push_back(
        RatioLine(QStringLiteral("import --also (verified twice) against extract, 1 GiB photos"),
                  {Median(turns[0]), Median(turns[2])}, 3.0));
    // The library must be empty again, as the next import is of another card.
    clear({extracted, library, backup});

    // Nothing new: the table and the catalog are read, no picture.
    const QString many = config.inputs.LargePicturesCard();
    // The first import, not timed, fills the library and its catalog for the re-runs below.
    ExpectExit(
        RunProgram(kCli, {QStringLiteral("import"), QStringLiteral("-C"), library, many}, lines),
        QStringLiteral("import"));
    // The empty setup is needed: clearing the library here would turn each re-run into a first
    // import.
    const Step again{
        [] {},
        [&] {
            ExpectExit(
                RunProgram(kCli, {QStringLiteral("import"), QStringLiteral("-C"), library, many},
                           lines),
                QStringLiteral("import again"));
        },
        [&] {
            // The program's output goes to `lines`; a run that finds nothing new has to leave it
            // empty.
            if (QFile(lines).size() != 0)
                throw BenchError(QStringLiteral("the re-run wrote files"));
        }};
    const std::vector<std::vector<double>> rerun =
        TimeInTurns(std::max(config.repeats, 5), {&again});
    results.push_back(
        LimitLine(QStringLiteral("import re-run, nothing new, %1 pictures").arg(kLargePictureCount),
                  Median(rerun[0]), 1000.0));
    clear({library});
    return results;
}

}  // namespace gpscard::bench
