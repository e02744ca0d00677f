/*
 * Times steps, reduces their times to medians and turns the results into table lines. TimeInTurns
 * does the timing, MeasureInTurns and MeasurePair build on it, and the Line functions format their
 * figures and decide pass or miss at once, so that printing only lays out text. A reference time
 * of zero can't be divided by: its line shows a ratio of 0 and misses.
 */
#include "harness.h"

#include <QFile>
#include <algorithm>
#include <chrono>
#include <cstdio>

namespace gpscard::bench {

BenchError::BenchError(const QString& what) : std::runtime_error(what.toStdString()) {}

double MillisecondsOf(const std::function<void()>& run) {
    const auto start = std::chrono::steady_clock::now();
    run();
    const auto end = std::chrono::steady_clock::now();
    return std::chrono::duration<double, std::milli>(end - start).count();
}

// Taken by value because it is sorted here. An even count averages the middle two: 1, 2, 3, 4 give
// 2.5. No values give 0.
double Median(std::vector<double> values) {
    if (values.empty()) return 0;
    std::sort(values.begin(), values.end());
    const size_t mid = values.size() / 2;
    return values.size() % 2 ? values[mid] : (values[mid - 1] + values[mid]) / 2;
}

namespace {

// An empty `prepare` or `check` is skipped, but `run` must be set. When `check` throws, the time
// is lost and the whole measurement ends.
double TimeOnce(const Step& step) {
    if (step.prepare) step.prepare();
    const double ms = MillisecondsOf(step.run);
    if (step.check) step.check();
    return ms;
}

// Ratios far below 1 keep two significant digits.
QString RatioText(double ratio) {
    // 0.01234 becomes 0.012, where two decimals would leave 0.01; 0.5 becomes 0.50.
    return ratio > 0 && ratio < 0.1 ? QString::number(ratio, 'g', 2)
                                    : QString::number(ratio, 'f', 2);
}

QString Ms(double ms) { return QString::number(ms, 'f', ms < 10 ? 2 : 1) + QStringLiteral(" ms"); }

QString MiB(double mib) { return QString::number(mib, 'f', 0) + QStringLiteral(" MiB"); }

}  // namespace

double Minimum(const std::vector<double>& values) {
    return values.empty() ? 0 : *std::min_element(values.begin(), values.end());
}

std::vector<std::vector<double>> TimeInTurns(int repeats, const std::vector<const Step*>& steps) {
    // Indexed by step, then by turn. With no repeats each step keeps an empty list, whose median
    // is 0.
    std::vector<std::vector<double>> times(steps.size());
    for (int i = 0; i < repeats; ++i)
        for (size_t s = 0; s < steps.size(); ++s) times[s].push_back(TimeOnce(*steps[s]));
    return times;
}

std::vector<double> MeasureInTurns(int repeats, const std::vector<const Step*>& steps) {
    const std::vector<std::vector<double>> times = TimeInTurns(repeats, steps);
    std::vector<double> medians;
    for (const std::vector<double>& each : times) medians.push_back(Median(each));
    return medians;
}

Medians MeasurePair(int repeats, const Step& floor, const Step& ours) {
    // The order of this list decides which median is the floor's.
    const std::vector<double> medians = MeasureInTurns(repeats, {&floor, &ours});
    return {medians[0], medians[1]};
}

ResultLine RatioLine(const QString& name, const Medians& medians, double goal) {
    // 12 ms against a floor of 10 ms is 1.20 and passes a goal of 1.25. The goal is compared with
    // the unrounded ratio, so 1.004 prints as 1.00 yet misses a goal of 1.
    const double ratio = medians.floorMs > 0 ? medians.oursMs / medians.floorMs : 0;
    return {name,
            Ms(medians.oursMs),
            Ms(medians.floorMs),
            RatioText(ratio),
            QStringLiteral("<= %1").arg(goal, 0, 'g', 3),
            medians.floorMs > 0 && ratio <= goal,
            {}};
}

ResultLine GrowthLine(const QString& name, double oursMs, double referenceMs, double goal) {
    const double ratio = referenceMs > 0 ? oursMs / referenceMs : 0;
    return {name,
            Ms(oursMs),
            Ms(referenceMs),
            QString::number(ratio, 'f', 2),
            QStringLiteral("<= %1").arg(goal, 0, 'g', 3),
            referenceMs > 0 && ratio <= goal,
            {}};
}

ResultLine MemoryLine(const QString& name, double peakMiB, double imageMiB, double allowanceMiB) {
    const double over = peakMiB - imageMiB;
    // A negative number brings its own sign, so only the others get a plus: 300 MiB held against
    // 256 reads +44 MiB and passes an allowance of 50.
    return {name,
            MiB(peakMiB),
            MiB(imageMiB),
            (over < 0 ? QString() : QStringLiteral("+")) + MiB(over),
            QStringLiteral("<= +%1").arg(allowanceMiB, 0, 'f', 0),
            over <= allowanceMiB,
            {}};
}

ResultLine LimitLine(const QString& name, double oursMs, double limitMs) {
    return {name,
            Ms(oursMs),
            QStringLiteral("-"),
            QStringLiteral("-"),
            QStringLiteral("< %1 ms").arg(limitMs, 0, 'g', 6),
            oursMs < limitMs,
            {}};
}

ResultLine SteadinessLine(const QString& name, const std::vector<double>& turnsMs, double goal) {
    const double median = Median(turnsMs);
    // Turns of 10, 11 and 15 ms have the median 11, so the ratio is 1.36.
    const double slowest = turnsMs.empty() ? 0 : *std::max_element(turnsMs.begin(), turnsMs.end());
    return GrowthLine(name, slowest, median, goal);
}

ResultLine ErrorLine(const QString& name, const QString& error) {
    // `pass` keeps its default of false. PrintLine tells an error line by its text, so `error`
    // must not be empty.
    ResultLine line;
    line.name = name;
    line.error = error;
    return line;
}

namespace {

QString LoadNow() {
    QFile file(QStringLiteral("/proc/loadavg"));
    if (!file.open(QIODevice::ReadOnly)) return QStringLiteral("?");
    return QString::fromLatin1(file.readLine().split(' ').value(0));
}

}  // namespace

void PrintHeader() {
    std::printf("%-44s %12s %12s %7s %8s  %-6s %s\n", "case", "ours", "floor", "ratio", "goal",
                "load", "result");
    // Output into a pipe or file is buffered in blocks; the flush shows each line as soon as it is
    // printed.
    std::fflush(stdout);
}

void PrintLine(const ResultLine& line) {
    if (!line.error.isEmpty()) {
        std::printf("%-44s %12s %12s %7s %8s  %-6s ERROR: %s\n", qPrintable(line.name), "-", "-",
                    "-", "-", qPrintable(LoadNow()), qPrintable(line.error));
    } else {
        std::printf("%-44s %12s %12s %7s %8s  %-6s %s\n", qPrintable(line.name),
                    qPrintable(line.ours), qPrintable(line.floor), qPrintable(line.ratio),
                    qPrintable(line.goal), qPrintable(LoadNow()), line.pass ? "PASS" : "MISS");
    }
    std::fflush(stdout);
}

}  // namespace gpscard::bench
