#pragma once

#include <QString>

// The build gives the version (CMake's project version); a build without it
// still says what it is.
#ifndef GPSCARD_VERSION
#define GPSCARD_VERSION "unknown"
#endif

namespace gpscard::cli {

// "gpscard-cli 0.1.0": for --version and the documents' creator.
inline QString ProgramAndVersion() { return QStringLiteral("gpscard-cli " GPSCARD_VERSION); }

}  // namespace gpscard::cli
