// gpscard-cli as a user runs it: each run a process of its own, started
// and waited for inside the timed part.
#include <unistd.h>
#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <memory>

#include "cases.h"
#include "child_process.h"
#include "io_floors.h"
#include "known_local_times.h"
#include "plain_format.h"
#include "plain_list_json.h"

namespace gpscard::bench {
namespace {

// The macro has to be a string literal supplied by the build, since QStringLiteral accepts nothing
// else.
const QString kCli = QStringLiteral(GPSCARD_CLI_PROGRAM);

// Used first in the checks, so that a run that failed is reported by its exit status and not by
// the incomplete files it left.
void ExpectExit(int code, const QString& what) {
    if (code != 0) throw BenchError(QStringLiteral("%1 exited with %2").arg(what).arg(code));
}

// Counts newline characters in blocks of 1 MiB (1 << 20 bytes), so a listing of a million entries
// is not held in memory. A last line without a newline does not count: "a\nb" gives 1, and an
// empty file gives 0.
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
    QFile image(card);
    if (!image.open(QIODevice::ReadOnly)) throw BenchError(QStringLiteral("cannot read ") + card);
    // The tables lie in the sectors before the first picture.
    const std::vector<PictureRange> pictures = PictureRanges(image.read(32 * 1024));
    const QStringList files = folder.Files(QStringLiteral("P*.jpg"));
    // Both counts are checked: the first shows that the card is the expected one, the second that
    // extract wrote a file for each entry. It also keeps `files[i]` in range below.
    if (pictures.size() != kSparsePictureCount ||
        files.size() != static_cast<qsizetype>(pictures.size()))
        throw BenchError(QStringLiteral("extract wrote %1 files").arg(files.size()));
    for (size_t i = 0; i < pictures.size(); ++i) {
        const QString path = folder.Path(files[static_cast<qsizetype>(i)]);
        QFile file(path);
        // The conditions run from left to right, so the image stands at the entry and the file is
        // open before anything is compared. Just the first 512 bytes are read, as the card may be
        // 4 GiB. An entry has to be at least 512 bytes long, since a shorter file would give fewer
        // bytes than the image does.
        if (!image.seek(pictures[i].offset) || !file.open(QIODevice::ReadOnly) ||
            file.size() != pictures[i].bytes || file.read(512) != image.read(512))
            throw BenchError(path + QStringLiteral(" differs from its entry"));
    }
}

}  // namespace

std::vector<ResultLine> CliExtractCase(const BenchConfig& config) {
    const QString card = config.inputs.LargePhotoCard();
    CaseFolder folder(config, QStringLiteral("cli_extract"));
    // The whole card stays in memory as the reference for each check of both sides, so checking
    // needs no second reading of it.
    const QByteArray image = ReadWholeFile(card);
    const std::vector<PictureRange> pictures = PictureRanges(image);
    if (pictures.size() != static_cast<size_t>(kLargePhotoEntries))
        throw BenchError(QStringLiteral("the card holds %1 pictures").arg(pictures.size()));

    const QString floorFiles = QStringLiteral("floor_*.jpg");
    const QString ourFiles = QStringLiteral("P*.jpg");
    const QString names = folder.Path(QStringLiteral("names.txt"));
    std::vector<ResultLine> lines;
    for (const bool cold : {false, true}) {
        // Each side starts with nothing of the last one's files on their way
        // to the disk and, cold, with nothing of the card in the page cache.
        const auto prepare = [&](const QString& files) {
            // The files are deleted before the sync, so that data nobody needs is not written out
            // first. On Linux sync waits until the writing is done, which keeps it out of the run
            // that follows.
            folder.Remove(files);
            ::sync();
            // Concerns the card's pages alone; the program file itself may still be cached in the
            // cold turns.
            if (cold) DropCachedPages(card);
        };
        // The floor copies within this process, while ours also pays for starting gpscard-cli and
        // waiting for its end.
        const Step floor{
            [&] { prepare(floorFiles); },
            [&] { CopyPicturesFromDevice(card, pictures, folder.Path("."), FloorFiles::Unnamed); },
            [&] {
                ExpectPictures(folder, floorFiles, image, pictures);
                folder.Remove(floorFiles);
            }};
        // Starts at -1, so a check without a finished run before it would fail. The steps hold it
        // by reference, which is enough because they are used up within this pass of the loop.
        int exitCode = -1;
        const Step ours{
            [&] { prepare(ourFiles); },
            [&] {
                exitCode = RunProgram(
                    kCli, {QStringLiteral("extract"), QStringLiteral("-C"), folder.Path("."), card},
                    names);
            },
            [&] {
                ExpectExit(exitCode, QStringLiteral("extract"));
                ExpectPictures(folder, ourFiles, image, pictures);
                folder.Remove(ourFiles);
            }};
        // At least five turns even when --repeats asks for fewer, because the slowest of one or
        // two says little about steadiness. Times of 100, 100, 105, 110 and 160 ms have the median
        // 105, and 160 / 105 = 1.52 is just over the limit of 1.5.
        const std::vector<std::vector<double>> turns =
            TimeInTurns(std::max(config.repeats, 5), {&floor, &ours});
        const QString name = QStringLiteral("gpscard-cli extract, 1 GiB photos, %1")
                                 .arg(cold ? QStringLiteral("cold") : QStringLiteral("warm"));
        lines.push_back(RatioLine(name, {Median(turns[0]), Median(turns[1])}, 1.15));
        lines.push_back(SteadinessLine(name + QStringLiteral(": slowest / median"), turns[1], 1.5));
    }
    return lines;
}

std::vector<ResultLine> CliImageCase(const BenchConfig& config) {
    const QString card = config.inputs.PicturesCard();
    const QString source = config.device.isEmpty() ? card : config.device;
    CaseFolder folder(config, QStringLiteral("cli_image"));
    const QString out = folder.Path(QStringLiteral("copy.img"));
    const QString map = folder.Path(QStringLiteral("copy.map"));
    const QString stdoutPath = folder.Path(QStringLiteral("stdout.txt"));
    // The image ends with the last picture's last byte, inside its sector
    // (a rescue's image holds that sector whole); dd is given the same
    // length.
    ExpectExit(
        RunProgram(kCli, {QStringLiteral("image"), QStringLiteral("-o"), out, source}, stdoutPath),
        QStringLiteral("image"));
    const QByteArray whole = ReadWholeFile(card);
    // The length comes from the untimed run above, so that dd can be told to stop at the same
    // byte. The content is not taken on trust from that run: each turn is compared with the card.
    const qsizetype used = static_cast<qsizetype>(QFileInfo(out).size());
    QFile::remove(out);
    // Builds the steps for one command line. The exit code is shared by the run and the check,
    // which both outlive this call, so it lives behind a shared_ptr. `program` and `args` are
    // copied for the same reason, while `out`, `map`, `whole` and `stdoutPath` belong to the
    // enclosing function and may be referred to.
    const auto step = [&](const QString& program, const QStringList& args) {
        auto code = std::make_shared<int>(-1);
        return Step{[&] {
                        QFile::remove(out);
                        QFile::remove(map);
                        ::sync();
                    },
                    [=, &stdoutPath] { *code = RunProgram(program, args, stdoutPath); },
                    [=, &out, &whole] {
                        ExpectExit(*code, program);
                        const QByteArray got = ReadWholeFile(out);
                        // Accepts a copy longer than `used`, as a rescue makes, as long as it
                        // equals the card's beginning of the same length. With `used` at 1000, a
                        // copy of 1024 bytes passes if it matches the card's first 1024 bytes, and
                        // one of 999 fails. A copy longer than the card fails too, because left()
                        // cannot return more than the card holds.
                        if (got.size() < used || got != whole.left(got.size()))
                            throw BenchError(program + QStringLiteral(" made another image"));
                        QFile::remove(out);
                    }};
    };
    // count_bytes makes `count` a number of bytes and not of blocks. With `used` at 2500000, dd
    // copies two blocks of 1048576 bytes and a last part of 402848. conv=fsync makes dd wait until
    // the data is on the disk before it exits, so that this wait is part of its time.
    const Step dd =
        step(QStringLiteral("/usr/bin/dd"),
             {QStringLiteral("if=") + source, QStringLiteral("of=") + out, QStringLiteral("bs=1M"),
              QStringLiteral("conv=fsync"), QStringLiteral("iflag=count_bytes"),
              QStringLiteral("count=%1").arg(used), QStringLiteral("status=none")});
    const Step image = step(kCli, {QStringLiteral("image"), QStringLiteral("-o"), out, source});
    // Differs from the plain image by the map it writes beside the copy. The shared prepare step
    // deletes the map too, so each rescue begins without one.
    const Step rescue = step(kCli, {QStringLiteral("image"), QStringLiteral("--map"), map,
                                    QStringLiteral("-o"), out, source});
    const std::vector<std::vector<double>> turns =
        TimeInTurns(std::max(config.repeats, 5), {&dd, &image, &rescue});
    // One median of dd is the base of both ratio lines. Its own steadiness is reported as well:
    // when dd varies a lot, the ratios built on it tell less.
    const double ddMs = Median(turns[0]);
    return {
        RatioLine(QStringLiteral("gpscard-cli image, 256 MiB (peer: dd bs=1M conv=fsync)"),
                  {ddMs, Median(turns[1])}, 1.1),
        SteadinessLine(QStringLiteral("gpscard-cli image: slowest / median"), turns[1], 1.5),
        RatioLine(QStringLiteral("gpscard-cli image --map, 256 MiB (peer: dd)"),
                  {ddMs, Median(turns[2])}, 1.1),
        SteadinessLine(QStringLiteral("gpscard-cli image --map: slowest / median"), turns[2], 1.5),
        SteadinessLine(QStringLiteral("dd bs=1M conv=fsync: slowest / median"), turns[0], 1.5)};
}

std::vector<ResultLine> CliListGrowthCase(const BenchConfig& config) {
    CaseFolder folder(config, QStringLiteral("cli_list"));
    const QString out = folder.Path(QStringLiteral("list.json"));
    // Makes the steps that list a card of the given size. The exit code is shared as in
    // CliImageCase, and `entries` is captured by value because it is a parameter of this call.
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
                        const int64_t lines = LinesOf(out);
                        // Relies on the JSON listing having one line for each entry and nothing
                        // around them, so the number of newlines is the number of entries.
                        if (lines != entries)
                            throw BenchError(QStringLiteral("list gave %1 lines for %2 entries")
                                                 .arg(lines)
                                                 .arg(entries));
                    }};
    };
    const Step half = listing(kGpsHalfEntries);
    const Step full = listing(kGpsMemoryEntries);
    // Both sizes write to the same file, which each prepare step removes, so a count cannot come
    // from the other size's listing.
    const std::vector<double> ms = MeasureInTurns(config.repeats, {&half, &full});

    // The million entries against a plain formatter of the same lines.
    const QString card = config.inputs.GpsCard(kGpsMemoryEntries);
    const QString floorOut = folder.Path(QStringLiteral("floor.json"));
    // Worked out once, outside the floor's run, so the floor is timed without finding the local
    // times, while the program has to find them itself.
    const std::vector<KnownLocalTime> locals = KnownLocalTimes(ReadCardTables(card));
    const int64_t cardBytes = QFileInfo(card).size();
    std::string plain;
    const Step floor{[&] { QFile::remove(floorOut); },
                     [&] {
                         // `plain` is declared outside the step because the check of ours compares
                         // with it. The floor must therefore have run before ours is checked for
                         // the first time. Clearing it keeps a later turn from appending to the
                         // text of the one before.
                         plain.clear();
                         // The card's tables are read again in each turn, so that reading them
                         // counts for the floor as it does for the program.
                         FormatListJsonPlainly(ReadCardTables(card), cardBytes, locals, plain);
                         WriteInOneGo(plain, floorOut);
                     },
                     [&] { QFile::remove(floorOut); }};
    // Takes over the preparation and run of the million-entry listing and adds a byte comparison
    // to its check. The line count comes first, as it gives the clearer message.
    const Step ours{full.prepare, full.run, [&] {
                        full.check();
                        if (ReadWholeFile(out).toStdString() != plain)
                            throw BenchError(QStringLiteral("list --json differs from the floor"));
                        QFile::remove(out);
                    }};
    // Here 5 is the upper bound, unlike the lower bound in the cases above: 7 repeats become 5,
    // and 3 stay 3.
    const Medians medians = MeasurePair(std::min(config.repeats, 5), floor, ours);
    // Twice the entries should take about twice the time. With 400 ms for the half and 860 ms for
    // the whole the growth is 2.15, within 2.2; a loop over all entries for each entry would come
    // near 4.
    return {
        GrowthLine(QStringLiteral("gpscard-cli list --json, 1M vs 500k entries"), ms[1], ms[0],
                   2.2),
        RatioLine(QStringLiteral("gpscard-cli list --json, 1M (floor: plain JSON)"), medians, 1.5)};
}

std::vector<ResultLine> CliMemoryCase(const BenchConfig& config) {
    // What a large card may cost in memory beyond the small one. The small card's peak stands for
    // the program itself, so only memory that grows with the card uses up the allowance.
    constexpr double kAllowanceMiB = 64;
    constexpr int kRuns = 2;
    CaseFolder folder(config, QStringLiteral("cli_memory"));
    const QString out = folder.Path(QStringLiteral("stdout.txt"));
    const QString pictures = QStringLiteral("P*.jpg");

    // The highest peak of kRuns runs of one command over one card; `status`
    // the exit status it must end with.
    const auto peakMiB = [&](const QString& command, const QString& card, int status) {
        QStringList args{command};
        if (command == QLatin1String("list")) args << QStringLiteral("--json");
        if (command == QLatin1String("extract")) args << QStringLiteral("-C") << folder.Path(".");
        args << card;
        int64_t peakKiB = 0;
        for (int run = 0; run < kRuns; ++run) {
            // Cleared before each run and not after it, so the last run's pictures and its output
            // in `out` stay for the caller to check.
            folder.Remove(pictures);
            const ChildPeak peak = PeakOfProgram(config.self, kCli, args, out);
            if (peak.exitCode != status)
                throw BenchError(
                    QStringLiteral("%1 exited with %2").arg(command).arg(peak.exitCode));
            // Keeps the higher of the two peaks, so one lucky run cannot hide a larger one. The
            // conversion to MiB follows at the end: 65536 KiB give 64.
            peakKiB = std::max(peakKiB, peak.maxRssKiB);
        }
        return static_cast<double>(peakKiB) / 1024.0;
    };

    const QString small = config.inputs.SparseCard(kSparseSmallBytes);
    std::vector<ResultLine> lines;
    for (const QString& command : {QStringLiteral("list"), QStringLiteral("extract")}) {
        const double idle = peakMiB(command, small, 0);
        const QString card = config.inputs.SparseCard(kSparseLargeBytes);
        // Measured after the small card on purpose: the checks below read `out` and the pictures,
        // which must come from the large card's last run.
        const double large = peakMiB(command, card, 0);
        if (command == QLatin1String("list") && LinesOf(out) != kSparsePictureCount)
            throw BenchError(QStringLiteral("list did not list the sparse card"));
        if (command == QLatin1String("extract")) ExpectSparsePictures(folder, card);
        folder.Remove(pictures);
        lines.push_back(
            MemoryLine(QStringLiteral("gpscard-cli %1, 4 GiB vs 64 MiB: peak").arg(command), large,
                       idle, kAllowanceMiB));
    }
    // A million entries against the four of the small card. The cut card's
    // pictures all lie outside it: a million problems, each said as it is met.
    for (const QString& command :
         {QStringLiteral("info"), QStringLiteral("list"), QStringLiteral("extract")}) {
        // Only extract gets the cut card. It has to end with status 3 there, while the small card,
        // run by the same command, has to end with 0.
        const bool cut = command == QLatin1String("extract");
        const QString card =
            cut ? config.inputs.CutGpsCard() : config.inputs.GpsCard(kGpsMemoryEntries);
        const double idle = peakMiB(command, small, 0);
        const double large = peakMiB(command, card, cut ? 3 : 0);
        // Shows that the low peak does not come from a listing that was cut short. For info and
        // extract the exit status is the check.
        if (command == QLatin1String("list") && LinesOf(out) != kGpsMemoryEntries)
            throw BenchError(QStringLiteral("list did not list the million entries"));
        lines.push_back(
            MemoryLine(QStringLiteral("gpscard-cli %1, 1M entries%2: peak")
                           .arg(command, cut ? QStringLiteral(", 1M problems") : QString()),
                       large, idle, kAllowanceMiB));
    }
    return lines;
}

}  // namespace gpscard::bench
