#pragma once

#include <QByteArray>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

namespace gpscard::testing {

// One run of the real gpscard-cli program.
struct CliRun {
    int exitCode = -1;
    bool crashed = false;
    QByteArray out;  // stdout
    QByteArray err;  // stderr
};

// The program as built beside the tests.
QString CliProgram();

// Runs gpscard-cli with `args` in `workDir` (the current directory when
// empty), with no display and no Qt platform set, stdin closed. Gives up
// (and fails the test) after a minute.
CliRun RunCli(const QStringList& args, const QString& workDir = {},
              const QByteArray& stdinBytes = {});
// The same in the environment `env`.
CliRun RunCliWith(const QProcessEnvironment& env, const QStringList& args,
                  const QString& workDir = {});

// The environment the runs get: the test's own, without DISPLAY,
// WAYLAND_DISPLAY and QT_QPA_PLATFORM.
QProcessEnvironment CliEnvironment();

}  // namespace gpscard::testing
