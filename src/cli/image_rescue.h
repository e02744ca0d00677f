#pragma once

#include <QString>
#include <optional>

#include "card/card_layout.h"
#include "card/rescue_map.h"
#include "cli/command_table.h"

namespace gpscard::cli {

// `image --map FILE.map`: the rescue of a failing card (see the command's help).
int RunImageRescue(CommandContext& context);

// extract's --map FILE.map: the map read (the command ends when it is no
// mapfile); nothing without --map. --skip-incomplete without it is a usage error.
std::optional<RescueMap> RescueMapOption(CommandContext& context);
// Whether to write the picture of `entry`: a picture the map does not call
// finished whole is told ("incomplete", with the bytes missing) and counted
// in `problems`; it is written (with zeros where bytes are missing) unless
// `skipIncomplete`.
bool TakeRescued(CommandContext& context, const RescueMap& map, const TocEntry& entry,
                 const QString& what, bool skipIncomplete, int& problems);

}  // namespace gpscard::cli
