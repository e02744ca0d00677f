#pragma once

#include "cli/command_table.h"

namespace gpscard::cli {

// One per file, each beside the code that runs it.
Command DevicesCommand();

}  // namespace gpscard::cli
