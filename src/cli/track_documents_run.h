#pragma once

#include <QByteArray>
#include <vector>

#include "cli/command_table.h"
#include "geo/track_documents.h"

namespace gpscard::cli {

using TrackDocumentWriter = QByteArray (*)(const std::vector<TrackEntry>&,
                                           const TrackDocumentOptions&);

// Reads every entry of the card and writes one document of them to -o (or
// stdout). Pictures are named as `extract` names them with the same
// --name, so --links-to DIR points at the files an extract into DIR writes.
int RunTrackDocument(CommandContext& context, TrackDocumentWriter write);

// -o, --force, --links-to and --name, for the commands that write track
// documents.
std::vector<OptionSpec> LinkOptions();

}  // namespace gpscard::cli
