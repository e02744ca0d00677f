#pragma once

#include <QString>

namespace gpscard::cli {

// The bash completion script of gpscard-cli, made from the command and
// option tables: commands, each command's options and the global ones, and
// the values an option takes by the kind its value name tells (a folder,
// a file, a format of --as).
QString BashCompletion();

}  // namespace gpscard::cli
