#pragma once

#include <QString>
#include <QTimeZone>
#include <array>
#include <cstdint>
#include <optional>

#include "card/card_layout.h"
#include "geo/place_names.h"

namespace gpscard {

// File names of extracted pictures, from a pattern with placeholders:
//   {file}  the card's file name, CP1252 to UTF-8, "/", "\" and control
//           characters as "_", as the window makes it safe
//   {date}  YYYY-MM-DD from the date bytes (day, month, two-digit year;
//           years below 80 are 20yy, others 19yy)
//   {time}  HHMMSS, the time as stored on the card (UTC)
//   {n}     the entry number
//   {localdate} {localtime}  the same in the local time where the picture
//           was taken, or in --tz (see LocalTimeOf); UTC's for a picture
//           without one
//   {zone}  that zone's name with "-" for "/" (Europe-Berlin), "UTC" for a
//           picture without one
//   {city} {region} {country} {cc}  where the picture was taken (PlaceAt,
//           with `places`): the place, its region, the country and its
//           ISO 3166-1 alpha-2 code; "/", "\" and control characters as
//           "_"; "unknown" where the position or the data names none
// A "/" in the pattern stands between folders (none at the start, no empty
// part, no "." or ".."); a placeholder never gives one, and a folder or
// file name that a card's name leaves empty, "." or ".." gets a "_" in front.
// No tick count: the same card gives the same names every time.
inline const QString kDefaultNamePattern = QStringLiteral("{file}_{date}_{time}.jpg");

// Why a pattern can't be used; nothing when it can.
std::optional<QString> CheckNamePattern(const QString& pattern);

QString DateText(const std::array<int, 3>& dateBytes);
QString TimeText(int hour, int minute, int second);
// `zone` is the local time's zone for every picture (--tz); empty for each
// picture's own.
QString ExpandNamePattern(const QString& pattern, const TocEntry& entry, int64_t number,
                          const std::optional<QTimeZone>& zone, const PlaceSettings& places = {});

}  // namespace gpscard
