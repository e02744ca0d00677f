#pragma once

#include <vector>

#include "cli/command_table.h"

namespace gpscard::cli {

// `image --map FILE.map`: the rescue of a failing card (see the command's help).
int RunImageRescue(CommandContext& context);

}  // namespace gpscard::cli
