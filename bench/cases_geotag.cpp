// gpscard-cli extract of the demo card, with --geotag against without it;
// and of entries spread over a sparse card, against --geotag's way of
// reading them (run by run, into memory).
#include <fcntl.h>
#include <unistd.h>
#include <QDir>
#include <QFile>
#include <algorithm>
#include <cstdio>

#include "cases.h"
#include "child_process.h"
#include "cli/run.h"
#include "fixtures/card_image_builder.h"
#include "geo/geotag.h"
#include "samples/demo_card.h"

namespace gpscard::bench {
namespace {

// The command prints a line per file written; the bench's own lines stay
// readable with those sent to /dev/null for the run.
int RunQuietly(const QStringList& args, int stream = STDOUT_FILENO) {
    std::fflush(stdout);
    std::fflush(stderr);
    const int saved = dup(stream);
    const int null = open("/dev/null", O_WRONLY);
    if (saved < 0 || null < 0) throw BenchError(QStringLiteral("cannot silence stdout"));
    dup2(null, stream);
    close(null);
    const int status = stream == STDOUT_FILENO ? cli::Run(args) : RunQuietly(args);
    std::fflush(stdout);
    std::fflush(stderr);
    dup2(saved, stream);
    close(saved);
    return status;
}

// 2048 pictures of 35 KB spread evenly over a sparse card of 64 GiB; a new
// file each time, so that nothing of it is in the page cache.
QString WriteSpreadCard(const QString& path) {
    constexpr int kEntries = 2048;
    constexpr int64_t kCardBytes = int64_t{64} << 30;
    constexpr int64_t kSpacing = kCardBytes / kEntries / 512;  // sectors
    fixtures::CardImageBuilder card;
    for (int i = 0; i < kEntries; ++i) {
        fixtures::FixtureEntry e;
        e.folder = "BILDER";
        e.file = "S" + QByteArray::number(i);
        e.date = {1, 1, 27};
        e.startSector = static_cast<int32_t>(1000 + i * kSpacing);
        e.endSector = e.startSector + 69;
        e.endSegmentBytes = 300;
        card.Add(e);
    }
    QFile::remove(path);
    QFile file(path);
    const QByteArray head = card.Build();
    if (!file.open(QIODevice::WriteOnly) || file.write(head) != head.size() ||
        !file.resize(kCardBytes + (int64_t{1} << 20)))
        throw BenchError(QStringLiteral("cannot write ") + path);
    return path;
}

}  // namespace

std::vector<ResultLine> GeotagExtractionCase(const BenchConfig& config) {
    CaseFolder folder(config, QStringLiteral("geotag"));
    const QString card = folder.Path(QStringLiteral("demo_card.img"));
    {
        QFile file(card);
        const QByteArray bytes = demo::BuildDemoCard();
        if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
            throw BenchError(QStringLiteral("cannot write ") + card);
    }
    // The demo card's runs go through cli::Run in this process; the photo
    // card's start the program itself, as a user does.
    const auto extract = [&](const QString& name, bool geotag, const QString& from,
                             bool asProgram) {
        const QString dir = folder.Path(name);
        const QString out = folder.Path(QStringLiteral("stdout.txt"));
        return Step{[dir] { QDir(dir).removeRecursively(); },
                    [from, dir, geotag, asProgram, out] {
                        QStringList args{QStringLiteral("--no-progress"),
                                         QStringLiteral("extract"),
                                         QStringLiteral("-C"),
                                         dir,
                                         QStringLiteral("--tz"),
                                         QStringLiteral("UTC")};
                        if (geotag) args << QStringLiteral("--geotag");
                        args << from;
                        if ((asProgram ? RunProgram(QStringLiteral(GPSCARD_CLI_PROGRAM), args, out)
                                       : RunQuietly(args)) != 0)
                            throw BenchError(QStringLiteral("extract failed"));
                    },
                    [dir, geotag] {
                        const QStringList files = QDir(dir).entryList({QStringLiteral("*.jpg")});
                        QFile first(QDir(dir).filePath(files.value(0)));
                        if (files.size() < 50 || !first.open(QIODevice::ReadOnly) ||
                            HasDateTimeOriginal(first.readAll()) != geotag)
                            throw BenchError(QStringLiteral("pictures not written as asked"));
                        // Gone before the other side runs, so that it doesn't
                        // run beside this run's gigabyte on its way to the disk.
                        first.close();
                        QDir(dir).removeRecursively();
                    }};
    };
    const Medians demo =
        MeasurePair(config.repeats, extract(QStringLiteral("plain"), false, card, false),
                    extract(QStringLiteral("tagged"), true, card, false));
    // Real-sized pictures: what tagging costs beside the copy of a whole card.
    const QString photos = config.inputs.LargePhotoCard();
    const Medians large = MeasurePair(std::min(config.repeats, 5),
                                      extract(QStringLiteral("plain"), false, photos, true),
                                      extract(QStringLiteral("tagged"), true, photos, true));
    return {RatioLine(QStringLiteral("extract --geotag, demo card (floor: without --geotag)"), demo,
                      1.5),
            RatioLine(QStringLiteral("extract --geotag, 1 GiB, 800 photos (floor: without)"), large,
                      1.5)};
}

std::vector<ResultLine> SpreadExtractionCase(const BenchConfig& config) {
    CaseFolder folder(config, QStringLiteral("spread"));
    const QString card = folder.Path(QStringLiteral("spread.img"));
    const auto extract = [&](const QString& name, bool geotag) {
        const QString dir = folder.Path(name);
        return Step{[dir, card] {
                        QDir(dir).removeRecursively();
                        WriteSpreadCard(card);
                    },
                    [card, dir, geotag] {
                        QStringList args{QStringLiteral("--no-progress"), QStringLiteral("extract"),
                                         QStringLiteral("-C"), dir};
                        // The entries have no position: --geotag reads each
                        // picture whole and tags none.
                        if (geotag) args << QStringLiteral("--geotag");
                        const int status = RunQuietly(args << card, STDERR_FILENO);
                        if (status != 0) throw BenchError(QStringLiteral("extract failed"));
                    },
                    [dir] {
                        if (QDir(dir).entryList(QDir::Files).size() != 2048)
                            throw BenchError(QStringLiteral("pictures not written"));
                    }};
    };
    const Medians medians = MeasurePair(config.repeats, extract(QStringLiteral("read"), true),
                                        extract(QStringLiteral("plain"), false));
    QFile::remove(card);
    return {RatioLine(
        QStringLiteral("extract, 2048 entries spread over 64 GiB (floor: --geotag's reads)"),
        medians, 1.2)};
}

}  // namespace gpscard::bench
