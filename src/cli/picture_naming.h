#pragma once

#include <QString>
#include <QTimeZone>
#include <array>
#include <cstdint>
#include <optional>

#include "card/card_layout.h"
#include "geo/name_pattern.h"
#include "geo/place_names.h"
#include "pictures/picture_names.h"

namespace gpscard::cli {

using gpscard::CheckNamePattern;
using gpscard::DateText;
using gpscard::ExpandNamePattern;
using gpscard::kDefaultNamePattern;
using gpscard::TimeText;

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
