#pragma once

#include <QStringList>

namespace gpscard::cli {

// The whole program after Qt's start: parses `args` (without the program
// name), runs the command and returns the exit status.
int Run(const QStringList& args);

}  // namespace gpscard::cli
