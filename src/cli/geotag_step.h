#pragma once

#include <QByteArray>
#include <QString>
#include <QTimeZone>
#include <cstdint>
#include <optional>
#include <vector>

#include "card/card_layout.h"
#include "cli/command_table.h"

namespace gpscard::cli {

// A picture is held whole to be tagged up to this size; a larger one (none
// of the logger's is) goes to its file as it comes, untagged, so that a
// damaged entry claiming gigabytes costs no more memory than a picture.
constexpr int64_t kMaxHeldPicture = 64 * 1024 * 1024;

// What extract does to a picture beyond copying it.
struct GeotagSettings {
    bool geotag = false;   // EXIF GPS tags in the picture
    bool sidecar = false;  // an XMP file beside it
    // DateTimeOriginal's zone for every picture; empty: each picture's own.
    std::optional<QTimeZone> zone;
    bool Any() const { return geotag || sidecar; }
};

// From --geotag, --sidecar and --tz (default: the zone at each picture's
// position; "system": the system's zone). A --tz that names no zone is a
// usage failure.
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
