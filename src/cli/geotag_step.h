#pragma once

#include <QByteArray>
#include <QString>
#include <QTimeZone>
#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "card/card_layout.h"
#include "cli/command_table.h"
#include "geo/place_names.h"
#include "pictures/held_picture_limit.h"

namespace gpscard::cli {

// What extract does to a picture beyond copying it.
struct GeotagSettings {
    bool geotag = false;   // EXIF GPS tags in the picture
    bool sidecar = false;  // an XMP file beside it
    // DateTimeOriginal's zone for every picture; empty: each picture's own.
    std::optional<QTimeZone> zone;
    PlaceSettings places;
    bool replacePlaces = false;  // the picture's own location fields too (--force)
    // A missing place file is told once a run, not once a picture.
    std::shared_ptr<std::atomic<bool>> placeProblemTold = std::make_shared<std::atomic<bool>>();
    bool Any() const { return geotag || sidecar; }
};

// From --no-places and --place-radius KM (more than 0, at most 1000); a
// radius that is no such number is a usage failure.
PlaceSettings PlaceSettingsOf(const CommandContext& context);

// The place of the entry; the problem of a missing or damaged place file
// is told (and counted in `problems`) on its first picture only.
PlaceNames PictureNames(const PlaceSettings& settings, const TocEntry& entry,
                        const CommandContext& context, std::atomic<bool>& told, int& problems);

// From --geotag, --sidecar, --tz (default: the zone at each picture's
// position; "system": the system's zone), --force and the place options. A
// --tz that names no zone is a usage failure.
GeotagSettings GeotagSettingsOf(const CommandContext& context);

// The picture with its tags, and its sidecar (empty for none). Each
// problem is told on stderr as "WHAT: code: text"; those that leave the
// picture without tags it should have are counted in `problems`.
struct TaggedPicture {
    QByteArray picture;
    QByteArray sidecar;
};
TaggedPicture TagPicture(const GeotagSettings& settings, const QByteArray& picture,
                         const TocEntry& entry, const CommandContext& context, const QString& what,
                         int& problems);

}  // namespace gpscard::cli
