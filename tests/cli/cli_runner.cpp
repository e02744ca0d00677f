/*
 * Runs gpscard-cli to its end and collects what it gave back. RunCli and RunCliWith differ in the
 * environment they hand to RunIn, which starts the process, feeds stdin, waits and fills a CliRun.
 * A failed start or a timeout is recorded as a test failure without stopping the test, so callers
 * still get a CliRun.
 */
#include "cli/cli_runner.h"

#include <gtest/gtest.h>
#include <QProcess>

namespace gpscard::testing {

QString CliProgram() { return QStringLiteral(GPSCARD_CLI_PROGRAM); }

QProcessEnvironment CliEnvironment() {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
        env.remove(QString::fromLatin1(name));
    return env;
}

namespace {

CliRun RunIn(const QProcessEnvironment& env, const QStringList& args, const QString& workDir,
             const QByteArray& stdinBytes) {
    QProcess process;
    process.setProcessEnvironment(env);
    if (!workDir.isEmpty()) process.setWorkingDirectory(workDir);
    process.start(CliProgram(), args);
    CliRun run;
    if (!process.waitForStarted(10000)) {
        ADD_FAILURE() << "gpscard-cli did not start";
        // The defaults stay: exit code -1 and no output.
        return run;
    }
    process.write(stdinBytes);
    // Gives the program end of file on stdin; a read there would otherwise wait until the timeout.
    process.closeWriteChannel();
    if (!process.waitForFinished(60000)) {
        ADD_FAILURE() << "gpscard-cli " << args.join(u' ').toStdString() << " did not finish";
        process.kill();
        // Reaps the killed process, so that the state and output read below are final; such a run
        // counts as crashed.
        process.waitForFinished();
    }
    run.crashed = process.exitStatus() != QProcess::NormalExit;
    run.exitCode = process.exitCode();
    run.out = process.readAllStandardOutput();
    run.err = process.readAllStandardError();
    return run;
}

}  // namespace

CliRun RunCli(const QStringList& args, const QString& workDir, const QByteArray& stdinBytes) {
    return RunIn(CliEnvironment(), args, workDir, stdinBytes);
}

CliRun RunCliWith(const QProcessEnvironment& env, const QStringList& args, const QString& workDir) {
    return RunIn(env, args, workDir, {});
}

}  // namespace gpscard::testing
