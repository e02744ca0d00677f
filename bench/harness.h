#pragma once

#include <QString>
#include <functional>
#include <stdexcept>
#include <vector>

namespace gpscard::bench {

// A failure of a case's setup or of the command under test; the case is
// then printed as ERROR with this text.
class BenchError : public std::runtime_error {
public:
    explicit BenchError(const QString& what);
};

// One timed piece of work: `prepare` runs untimed before every run (to
// remove the last run's output, say), `check` untimed after it and throws
// BenchError when the run did not do its work.
struct Step {
    std::function<void()> prepare;
    std::function<void()> run;
    std::function<void()> check;
};

double MillisecondsOf(const std::function<void()>& run);

// Medians of `repeats` timed runs of each step. The two steps take turns
// (floor, ours, floor, ours, ...) so that drift of a shared machine falls on
// both alike.
struct Medians {
    double floorMs = 0;
    double oursMs = 0;
};
Medians MeasurePair(int repeats, const Step& floor, const Step& ours);
// The same for any number of steps, taking turns in the order given; the
// median of each, in that order.
std::vector<double> MeasureInTurns(int repeats, const std::vector<const Step*>& steps);

// Every turn's time, of each step in the order given.
std::vector<std::vector<double>> TimeInTurns(int repeats, const std::vector<const Step*>& steps);

double Median(std::vector<double> values);
double Minimum(const std::vector<double>& values);

// One printed line: a case against its floor, or a derived limit (growth
// between two sizes, peak memory) in the same columns.
struct ResultLine {
    QString name;
    QString ours;
    QString floor;
    QString ratio;
    QString goal;
    bool pass = false;
    QString error;  // set when the case could not be measured
};

// A time against a floor, to pass at `goal` x the floor or less.
ResultLine RatioLine(const QString& name, const Medians& medians, double goal);
// ours / reference as a plain number, e.g. the growth from 10,000 to 20,000 entries.
ResultLine GrowthLine(const QString& name, double oursMs, double referenceMs, double goal);
// Peak memory of a command against the size of what it holds: to pass at
// `allowanceMiB` above that size or less.
ResultLine MemoryLine(const QString& name, double peakMiB, double imageMiB, double allowanceMiB);
// A time that must stay below `limitMs`, with no floor: for work whose
// cost does not grow with its input.
ResultLine LimitLine(const QString& name, double oursMs, double limitMs);
// The slowest of a step's turns against their median: to pass at `goal` x
// the median or less.
ResultLine SteadinessLine(const QString& name, const std::vector<double>& turnsMs, double goal);
ResultLine ErrorLine(const QString& name, const QString& error);

// Each line ends with the host's load average over the last minute when it
// was printed (/proc/loadavg): a line measured on a busy host says so.
void PrintHeader();
void PrintLine(const ResultLine& line);

}  // namespace gpscard::bench
