#pragma once

#include <QString>
#include <QTimeZone>
#include <cstdint>
#include <optional>

#include "geo/place_names.h"

namespace gpscard {
class RunPictureNames;
}

namespace gpscard::cli {

struct CommandContext;
// The command's --name pattern, or the default; one that can't be used is
// a usage failure.
QString NamePatternOption(const CommandContext& context);

struct OpenedCard;
// Claims in `names` the names of the card's picture entries before entry
// `first`, so that a run from `first` names each picture as a run over the
// whole card does.
void ClaimNamesBefore(OpenedCard& card, int32_t first, const QString& pattern,
                      const std::optional<QTimeZone>& zone, RunPictureNames& names,
                      const PlaceSettings& places = {});

}  // namespace gpscard::cli
