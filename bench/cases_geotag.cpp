// gpscard-cli extract of the demo card, with --geotag against without it.
#include <fcntl.h>
#include <unistd.h>
#include <QDir>
#include <QFile>
#include <cstdio>

#include "cases.h"
#include "cli/run.h"
#include "geo/geotag.h"
#include "samples/demo_card.h"

namespace gpscard::bench {
namespace {

// The command prints a line per file written; the bench's own lines stay
// readable with those sent to /dev/null for the run.
int RunQuietly(const QStringList& args) {
    // Text still buffered belongs to the bench and must reach the real stdout before the
    // descriptor is switched.
    std::fflush(stdout);
    const int saved = dup(STDOUT_FILENO);
    const int null = open("/dev/null", O_WRONLY);
    if (saved < 0 || null < 0) throw BenchError(QStringLiteral("cannot silence stdout"));
    dup2(null, STDOUT_FILENO);
    close(null);
    // Runs inside this process, so its time contains no process start.
    const int status = cli::Run(args);
    // Flushed while descriptor 1 still points to /dev/null; otherwise the command's buffered lines
    // would appear after the switch back.
    std::fflush(stdout);
    dup2(saved, STDOUT_FILENO);
    close(saved);
    return status;
}

}  // namespace

std::vector<ResultLine> GeotagExtractionCase(const BenchConfig& config) {
    CaseFolder folder(config, QStringLiteral("geotag"));
    const QString card = folder.Path(QStringLiteral("demo_card.img"));
    {
        // The inner block closes the file, and so flushes it, before a run reads the card.
        QFile file(card);
        const QByteArray bytes = demo::BuildDemoCard();
        if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
            throw BenchError(QStringLiteral("cannot write ") + card);
    }
    // Builds the same step for both sides, differing only in folder and --geotag, so the ratio
    // shows what tagging adds. The functions copy dir and geotag because they outlive this call.
    const auto extract = [&](const QString& name, bool geotag) {
        const QString dir = folder.Path(name);
        return Step{[dir] { QDir(dir).removeRecursively(); },
                    [card, dir, geotag] {
                        QStringList args{QStringLiteral("--no-progress"),
                                         QStringLiteral("extract"),
                                         QStringLiteral("-C"),
                                         dir,
                                         QStringLiteral("--tz"),
                                         QStringLiteral("UTC")};
                        if (geotag) args << QStringLiteral("--geotag");
                        if (RunQuietly(args << card) != 0)
                            throw BenchError(QStringLiteral("extract failed"));
                    },
                    [dir, geotag] {
                        const QStringList files = QDir(dir).entryList({QStringLiteral("*.jpg")});
                        QFile first(QDir(dir).filePath(files.value(0)));
                        // value(0) gives an empty name for an empty list, and the count is tested
                        // before the open. The tag must be present exactly when asked for: a
                        // tagged picture in the plain run fails too. Only the first picture is
                        // opened.
                        if (files.size() < 50 || !first.open(QIODevice::ReadOnly) ||
                            HasDateTimeOriginal(first.readAll()) != geotag)
                            throw BenchError(QStringLiteral("pictures not written as asked"));
                    }};
    };
    // The plain extraction comes first because that position is the floor's.
    const Medians medians = MeasurePair(config.repeats, extract(QStringLiteral("plain"), false),
                                        extract(QStringLiteral("tagged"), true));
    return {RatioLine(QStringLiteral("extract --geotag, demo card (floor: without --geotag)"),
                      medians, 1.5)};
}

}  // namespace gpscard::bench
