#pragma once

#include <QString>
#include <QStringList>
#include <cstdint>

namespace gpscard::bench {

// Runs `program` with `args` to its end, its stdout into `stdoutPath`, its
// stderr the bench's own; its exit code. Throws BenchError when it cannot be
// started or ends by a signal.
int RunProgram(const QString& program, const QStringList& args, const QString& stdoutPath);

// What one run of a program in a child process of its own came to.
struct ChildPeak {
    int exitCode = -1;
    int64_t maxRssKiB = 0;
};

// Runs the program through the bench's "probe-rss" mode: a small process of
// its own starts it, so that the child's peak (which begins at the resident
// size of the process it was forked from) does not count the bench's memory.
ChildPeak PeakOfProgram(const QString& self, const QString& program, const QStringList& args,
                        const QString& stdoutPath);

// The "probe-rss" mode: argv holds OUT PROGRAM ARGS...; forks, runs PROGRAM
// with its stdout into OUT and its stderr into OUT.err (a million problems
// said are not the bench's to print), waits for it with wait4 and prints its exit code
// and ru_maxrss in KiB.
int ProbeChildMemory(int argc, char** argv);

}  // namespace gpscard::bench
