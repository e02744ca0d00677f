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
#include "io_floors.h"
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

namespace {

// The files of a folder, by name, byte for byte.
QList<QByteArray> FilesOf(const QString& dir) {
    QList<QByteArray> files;
    for (const QString& name :
         QDir(dir).entryList({QStringLiteral("*.jpg")}, QDir::Files, QDir::Name))
        files << ReadWholeFile(QDir(dir).filePath(name));
    return files;
}

// Each file's bytes one after the other, and where each lies: what the
// floors write from memory.
std::vector<PictureRange> Concatenate(const QList<QByteArray>& files, QByteArray& all) {
    std::vector<PictureRange> ranges;
    for (const QByteArray& file : files) {
        ranges.push_back({all.size(), file.size()});
        all += file;
    }
    return ranges;
}

}  // namespace

std::vector<ResultLine> GeotagExtractionCase(const BenchConfig& config) {
    CaseFolder folder(config, QStringLiteral("geotag"));
    const QString demoCard = folder.Path(QStringLiteral("demo_card.img"));
    {
        QFile file(demoCard);
        const QByteArray bytes = demo::BuildDemoCard();
        if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
            throw BenchError(QStringLiteral("cannot write ") + demoCard);
    }
    const QString out = folder.Path(QStringLiteral("stdout.txt"));
    const QString dir = folder.Path(QStringLiteral("tagged"));
    const QString floorDir = folder.Path(QStringLiteral("floor"));
    // The demo card's runs go through cli::Run in this process; the photo
    // card's start the program itself, as a user does.
    const auto extract = [&](const QString& card, bool asProgram) {
        const QStringList args{QStringLiteral("--no-progress"),
                               QStringLiteral("extract"),
                               QStringLiteral("-C"),
                               dir,
                               QStringLiteral("--tz"),
                               QStringLiteral("UTC"),
                               QStringLiteral("--geotag"),
                               card};
        if ((asProgram ? RunProgram(QStringLiteral(GPSCARD_CLI_PROGRAM), args, out)
                       : RunQuietly(args)) != 0)
            throw BenchError(QStringLiteral("extract failed"));
    };
    // The floor writes the tagged pictures, already made, from memory into
    // files made as the program makes them: what is left of the command
    // when reading the card and tagging cost nothing.
    const auto line = [&](const QString& card, bool asProgram, int repeats, const QString& name) {
        QDir(dir).removeRecursively();
        extract(card, asProgram);
        const QList<QByteArray> tagged = FilesOf(dir);
        QFile first(QDir(dir).filePath(QDir(dir).entryList({QStringLiteral("*.jpg")}).value(0)));
        if (tagged.size() < 50 || !first.open(QIODevice::ReadOnly) ||
            !HasDateTimeOriginal(first.readAll()))
            throw BenchError(QStringLiteral("pictures not tagged"));
        QByteArray all;
        const std::vector<PictureRange> ranges = Concatenate(tagged, all);
        const Step floor{[&] {
                             QDir(floorDir).removeRecursively();
                             QDir().mkpath(floorDir);
                         },
                         [&] { WriteUnnamedPicturesFromMemory(all, ranges, floorDir); },
                         // Gone before the other side runs, so that it doesn't
                         // run beside this run's files on their way to the disk.
                         [&] { QDir(floorDir).removeRecursively(); }};
        const Step ours{
            [&] { QDir(dir).removeRecursively(); }, [&] { extract(card, asProgram); },
            [&] {
                if (FilesOf(dir) != tagged)
                    throw BenchError(QStringLiteral("the pictures were tagged otherwise"));
                QDir(dir).removeRecursively();
            }};
        return RatioLine(name, MeasurePair(repeats, floor, ours), 1.5);
    };
    return {line(demoCard, false, config.repeats,
                 QStringLiteral("extract --geotag, demo card (floor: tagged bytes to files)")),
            line(config.inputs.LargePhotoCard(), true, std::min(config.repeats, 5),
                 QStringLiteral("extract --geotag, 1 GiB, 800 photos (floor: tagged bytes)"))};
}

std::vector<ResultLine> SpreadExtractionCase(const BenchConfig& config) {
    CaseFolder folder(config, QStringLiteral("spread"));
    const QString card = folder.Path(QStringLiteral("spread.img"));
    const QString dir = folder.Path(QStringLiteral("ours"));
    const QString floorDir = folder.Path(QStringLiteral("floor"));
    WriteSpreadCard(card);
    QFile head(card);
    if (!head.open(QIODevice::ReadOnly)) throw BenchError(QStringLiteral("cannot read ") + card);
    const std::vector<PictureRange> pictures = PictureRanges(head.read(1 << 20));
    head.close();
    // A new card before each run, so that nothing of it is in the page cache.
    const Step floor{[&] {
                         QDir(floorDir).removeRecursively();
                         QDir().mkpath(floorDir);
                         WriteSpreadCard(card);
                     },
                     // One pread of each picture's extent, one write of it.
                     [&] { CopyPicturesFromDevice(card, pictures, floorDir, FloorFiles::Unnamed); },
                     [&] {
                         if (QDir(floorDir).entryList(QDir::Files).size() != 2048)
                             throw BenchError(QStringLiteral("the floor wrote too few pictures"));
                         QDir(floorDir).removeRecursively();
                     }};
    const Step ours{[&] {
                        QDir(dir).removeRecursively();
                        WriteSpreadCard(card);
                    },
                    [&] {
                        const QStringList args{QStringLiteral("--no-progress"),
                                               QStringLiteral("extract"), QStringLiteral("-C"), dir,
                                               card};
                        if (RunQuietly(args, STDERR_FILENO) != 0)
                            throw BenchError(QStringLiteral("extract failed"));
                    },
                    [&] {
                        if (QDir(dir).entryList(QDir::Files).size() != 2048)
                            throw BenchError(QStringLiteral("pictures not written"));
                        QDir(dir).removeRecursively();
                    }};
    const Medians medians = MeasurePair(config.repeats, floor, ours);
    QFile::remove(card);
    return {RatioLine(QStringLiteral("extract, 2048 entries spread over 64 GiB (floor: pread)"),
                      medians, 1.2)};
}

}  // namespace gpscard::bench
