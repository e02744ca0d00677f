#pragma once

#include <vector>

#include "cli/command_table.h"
#include "documents/track_documents.h"

namespace gpscard::cli {

// Reads the entries of the card and writes one document of them to -o (or
// stdout) as they come. Pictures are named as `extract` names them with
// the same --name, so --links-to DIR points at the files an extract into
// DIR writes.
int RunTrackDocument(CommandContext& context, TrackDocumentWriter write);

// -o, --force, --links-to and --name, for the commands that write track
// documents.
std::vector<OptionSpec> LinkOptions();

}  // namespace gpscard::cli
