/*
 * Starts other programs, waits for them and reports how they ended. RunProgram does so directly;
 * PeakOfProgram goes through a second process, started from `self`, whose probe-rss mode is
 * ProbeChildMemory. Those two share a one-line protocol on the probe's stdout, the exit code and
 * the peak with one space between, so a change at one end needs the same change at the other.
 */
#include "child_process.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <QFile>
#include <QProcess>
#include <cstdio>
#include <string>
#include <vector>

#include "harness.h"

extern char** environ;

namespace gpscard::bench {

int RunProgram(const QString& program, const QStringList& args, const QString& stdoutPath) {
    std::vector<QByteArray> owned{QFile::encodeName(program)};
    for (const QString& arg : args) owned.push_back(arg.toLocal8Bit());
    // The pointers lead into the buffers of `owned`, which must be complete before the first one
    // is taken and must live until the spawn.
    std::vector<char*> argv;
    for (QByteArray& arg : owned) argv.push_back(arg.data());
    argv.push_back(nullptr);
    const QByteArray out = QFile::encodeName(stdoutPath);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, out.constData(),
                                     O_WRONLY | O_CREAT | O_TRUNC, 0644);
    pid_t pid = 0;
    // posix_spawn returns its error number and doesn't search PATH, so `program` has to be a path.
    const int started = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (started != 0) throw BenchError(QStringLiteral("cannot start ") + program);
    int status = 0;
    if (::waitpid(pid, &status, 0) != pid || !WIFEXITED(status))
        throw BenchError(program + QStringLiteral(" did not end by itself"));
    return WEXITSTATUS(status);
}

ChildPeak PeakOfProgram(const QString& self, const QString& program, const QStringList& args,
                        const QString& stdoutPath) {
    QProcess probe;
    probe.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    probe.start(self, QStringList{QStringLiteral("probe-rss"), stdoutPath, program} + args);
    if (!probe.waitForFinished(900'000) || probe.exitStatus() != QProcess::NormalExit ||
        probe.exitCode() != 0)
        throw BenchError(QStringLiteral("the memory probe of %1 failed").arg(program));
    const QList<QByteArray> fields = probe.readAllStandardOutput().trimmed().split(' ');
    if (fields.size() != 2) throw BenchError(QStringLiteral("the memory probe said nothing"));
    return {fields[0].toInt(), fields[1].toLongLong()};
}

int ProbeChildMemory(int argc, char** argv) {
    if (argc < 2) return 2;
    const pid_t pid = ::fork();
    if (pid < 0) return 1;
    if (pid == 0) {
        const int out = ::open(argv[0], O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        const std::string errPath = std::string(argv[0]) + ".err";
        const int err = ::open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        if (out < 0 || err < 0 || ::dup2(out, STDOUT_FILENO) < 0 || ::dup2(err, STDERR_FILENO) < 0)
            ::_exit(126);
        ::execv(argv[1], argv + 1);
        ::_exit(127);
    }
    int status = 0;
    struct rusage usage {};
    if (::wait4(pid, &status, 0, &usage) != pid || !WIFEXITED(status)) return 1;
    std::printf("%d %ld\n", WEXITSTATUS(status), usage.ru_maxrss);
    return 0;
}

}  // namespace gpscard::bench
