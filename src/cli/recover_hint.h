#pragma once

#include <QString>

#include "card/rescue_map.h"
#include "card/sector_source.h"
#include "cli/messages.h"

namespace gpscard::cli {

// Tells on stderr, naming recover, when the card in `source` holds records
// past its entry count, or has entries whose records are lost (with `map`:
// not rescued); `recoverArgs` is what recover would be run with. Whether
// anything was told.
bool SayRecoverHint(const Messages& messages, SectorSource& source, const RescueMap* map,
                    const QString& recoverArgs);

}  // namespace gpscard::cli
