#pragma once

#include "cli/command_table.h"

namespace gpscard::cli {

// One per file, each beside the code that runs it.
Command DevicesCommand();
Command InfoCommand();
Command ListCommand();
Command ExtractCommand();
Command GpxCommand();
Command ImageCommand();
Command ExportCommand();
Command MapCommand();
Command TagCommand();
Command ImportCommand();
Command WatchCommand();
Command RecoverCommand();

}  // namespace gpscard::cli
