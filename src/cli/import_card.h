#pragma once

#include <QString>

#include "cli/command_table.h"
#include "cli/geotag_step.h"
#include "library/import_run.h"

namespace gpscard::cli {

struct OpenedCard;

// What import and watch read from their command line: the library, the
// backup, the names, the tags.
struct ImportOptions {
    ImportRequest request;
    GeotagSettings geo;
};
// A LIBRARY, --also or --name that can't be used is a usage failure.
ImportOptions ImportOptionsOf(const CommandContext& context);

// Imports the opened card into the library: the lock taken (waiting for
// another import, told), the catalog opened, the new pictures written and
// verified. Gives the exit status: 0, 3 with problems, 130 interrupted; a
// library that can't be written ends the command (status 1).
// `totals`, when given, gets what was done.
int ImportOpenedCard(CommandContext& context, OpenedCard& card, const ImportOptions& options,
                     ImportTotals* totals = nullptr);

}  // namespace gpscard::cli
