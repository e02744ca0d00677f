// gpscard-cli as a user runs it: each run a process of its own, started
// and waited for inside the timed part.
#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <memory>

#include "cases.h"
#include "child_process.h"
#include "io_floors.h"

namespace gpscard::bench {
namespace {

// The build must define GPSCARD_CLI_PROGRAM as a string literal holding the program's path.
const QString kCli = QStringLiteral(GPSCARD_CLI_PROGRAM);

void ExpectExit(int code, const QString& what) {
    if (code != 0) throw BenchError(QStringLiteral("%1 exited with %2").arg(what).arg(code));
}

// Counts newline characters in blocks of 1 MiB, so a long listing is never held whole. A last line
// without a newline is not counted: "a\nb" gives 1.
int64_t LinesOf(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) throw BenchError(QStringLiteral("cannot read ") + path);
    int64_t lines = 0;
    while (!file.atEnd()) {
        const QByteArray block = file.read(1 << 20);
        lines += std::count(block.begin(), block.end(), '\n');
    }
    return lines;
}

// The sparse card's pictures: each file as long as its entry says, and
// beginning with the bytes of the card where the entry starts.
void ExpectSparsePictures(const CaseFolder& folder, const QString& card) {
    // Kept open for the whole check: first the tables are read from its start, then the loop seeks
    // to each picture.
    QFile image(card);
    if (!image.open(QIODevice::ReadOnly)) throw BenchError(QStringLiteral("cannot read ") + card);
    // The tables lie in the sectors before the first picture.
    const std::vector<PictureRange> pictures = PictureRanges(image.read(32 * 1024));
    const QStringList files = folder.Files(QStringLiteral("P*.jpg"));
    // Equal counts make the index into files valid in the loop, where file i in name order is
    // matched with entry i.
    if (pictures.size() != kSparsePictureCount ||
        files.size() != static_cast<qsizetype>(pictures.size()))
        throw BenchError(QStringLiteral("extract wrote %1 files").arg(files.size()));
    for (size_t i = 0; i < pictures.size(); ++i) {
        const QString path = folder.Path(files[static_cast<qsizetype>(i)]);
        QFile file(path);
        // The conditions run left to right, so the reads happen only once the seek and the open
        // have succeeded. Comparing the length and the first 512 bytes avoids reading whole
        // pictures from a card of up to 4 GiB.
        if (!image.seek(pictures[i].offset) || !file.open(QIODevice::ReadOnly) ||
            file.size() != pictures[i].bytes || file.read(512) != image.read(512))
            throw BenchError(path + QStringLiteral(" differs from its entry"));
    }
}

}  // namespace

// The floor writes the pictures from memory, while the command's time also covers starting the
// process and reading the card. The ratio is therefore that of a full run to bare writing.
std::vector<ResultLine> CliExtractCase(const BenchConfig& config) {
    const QString card = config.inputs.LargePicturesCard();
    CaseFolder folder(config, QStringLiteral("cli_extract"));
    const QByteArray image = ReadWholeFileFromDisk(card);
    const std::vector<PictureRange> pictures = PictureRanges(image);
    if (pictures.size() != static_cast<size_t>(kLargePictureCount))
        throw BenchError(QStringLiteral("the card holds %1 pictures").arg(pictures.size()));

    const QString floorFiles = QStringLiteral("floor_*.jpg");
    const QString ourFiles = QStringLiteral("P*.jpg");
    const QString names = folder.Path(QStringLiteral("names.txt"));
    const Step floor{[&] { folder.Remove(floorFiles); },
                     [&] { WritePicturesFromMemory(image, pictures, folder.Path(".")); },
                     [&] {
                         ExpectPictures(folder, floorFiles, image, pictures);
                         folder.Remove(floorFiles);
                     }};
    // Lives outside the step because the run stores it and the check reads it. Starting at -1, it
    // counts as a failure until a run has set it.
    int exitCode = -1;
    const Step ours{
        [&] { folder.Remove(ourFiles); },
        [&] {
            // The output goes to names.txt, which matches neither picture pattern and so does not
            // disturb the file counts.
            exitCode = RunProgram(
                kCli, {QStringLiteral("extract"), QStringLiteral("-C"), folder.Path("."), card},
                names);
        },
        [&] {
            ExpectExit(exitCode, QStringLiteral("extract"));
            ExpectPictures(folder, ourFiles, image, pictures);
            folder.Remove(ourFiles);
        }};
    const Medians medians = MeasurePair(config.repeats, floor, ours);
    return {RatioLine(QStringLiteral("gpscard-cli extract, 1 GiB, 4096 pictures"), medians, 1.3)};
}

// Compares the command with itself on two card sizes, without a floor, to show how its time grows
// with the number of entries.
std::vector<ResultLine> CliListGrowthCase(const BenchConfig& config) {
    CaseFolder folder(config, QStringLiteral("cli_list"));
    const QString out = folder.Path(QStringLiteral("list.json"));
    // The step outlives this call, so its functions capture their values by copy. The exit code is
    // shared through a pointer so that the check sees what the run stored; config can be a
    // reference because it lasts as long as the case.
    const auto listing = [&](int entries) {
        auto code = std::make_shared<int>(-1);
        return Step{[out] { QFile::remove(out); },
                    [&config, out, code, entries] {
                        *code = RunProgram(kCli,
                                           {QStringLiteral("list"), QStringLiteral("--json"),
                                            config.inputs.GpsCard(entries)},
                                           out);
                    },
                    [out, code, entries] {
                        ExpectExit(*code, QStringLiteral("list"));
                        // The JSON listing must have one line per entry, so a listing cut short
                        // cannot pass as a fast one.
                        const int64_t lines = LinesOf(out);
                        if (lines != entries)
                            throw BenchError(QStringLiteral("list gave %1 lines for %2 entries")
                                                 .arg(lines)
                                                 .arg(entries));
                    }};
    };
    const Step half = listing(kGpsHalfEntries);
    const Step full = listing(kGpsMemoryEntries);
    // The times come back in the order of the list: ms[0] for the half card, ms[1] for the full
    // one. Time that is linear in the entries doubles, so 2.2 leaves a tenth to spare; 100 ms and
    // 210 ms would give 2.1.
    const std::vector<double> ms = MeasureInTurns(config.repeats, {&half, &full});
    return {GrowthLine(QStringLiteral("gpscard-cli list --json, 1M vs 500k entries"), ms[1], ms[0],
                       2.2)};
}

// Runs each command on a small and a large card and compares the peaks. Memory that followed the
// card's size would differ by far more than the 64 MiB allowed.
std::vector<ResultLine> CliMemoryCase(const BenchConfig& config) {
    constexpr double kAllowanceMiB = 64;
    constexpr int kRuns = 2;
    CaseFolder folder(config, QStringLiteral("cli_memory"));
    const QString out = folder.Path(QStringLiteral("stdout.txt"));
    const QString pictures = QStringLiteral("P*.jpg");

    // The highest peak of kRuns runs of one command over one card.
    const auto peakMiB = [&](const QString& command, int64_t bytes) {
        const QString card = config.inputs.SparseCard(bytes);
        QStringList args{command};
        if (command == QLatin1String("list")) args << QStringLiteral("--json");
        if (command == QLatin1String("extract")) args << QStringLiteral("-C") << folder.Path(".");
        args << card;
        int64_t peakKiB = 0;
        // The highest of the runs is kept, so one low reading cannot hide a higher peak.
        for (int run = 0; run < kRuns; ++run) {
            // Without this, pictures from the run before could satisfy the check of this one.
            folder.Remove(pictures);
            const ChildPeak peak = PeakOfProgram(config.self, kCli, args, out);
            ExpectExit(peak.exitCode, command);
            // The output is checked as well as the exit code, so that a low peak is not credited
            // to a run that did not do the work.
            if (command == QLatin1String("list") && LinesOf(out) != kSparsePictureCount)
                throw BenchError(QStringLiteral("list did not list the sparse card"));
            if (command == QLatin1String("extract")) ExpectSparsePictures(folder, card);
            peakKiB = std::max(peakKiB, peak.maxRssKiB);
        }
        folder.Remove(pictures);
        // From KiB to MiB, the unit of the allowance: 65536 KiB becomes 64.0.
        return static_cast<double>(peakKiB) / 1024.0;
    };

    std::vector<ResultLine> lines;
    for (const QString& command : {QStringLiteral("list"), QStringLiteral("extract")}) {
        // Both cards hold the same number of pictures, as the checks in peakMiB demand, so they
        // differ in size and not in entries.
        const double small = peakMiB(command, kSparseSmallBytes);
        const double large = peakMiB(command, kSparseLargeBytes);
        lines.push_back(
            MemoryLine(QStringLiteral("gpscard-cli %1, 4 GiB vs 64 MiB: peak").arg(command), large,
                       small, kAllowanceMiB));
    }
    return lines;
}

}  // namespace gpscard::bench
