#pragma once

#include <QByteArray>
#include <QString>
#include <cstdint>
#include <optional>
#include <vector>

#include "card/card_layout.h"
#include "geo/place_names.h"

namespace gpscard {

// A picture entry of the card as the page lists it.
struct MapPicture {
    int32_t number = 0;  // the entry number, from 1
    TocEntry entry;
    QString file;        // its name in pictures/ (and thumbs/); empty when not written
    bool thumb = false;  // thumbs/<file> was written
};

// A background of the map: a tile server's URL template ({z}/{x}/{y}), the
// name the page's layer choice gives it and its attribution, shown as text.
struct TileSource {
    QString urlTemplate;
    bool openStreetMap = false;  // the page then shows OpenStreetMap's attribution, linked
    QString name;
    QString attribution;
};
// OpenStreetMap's standard tiles, then OpenTopoMap's as a second choice.
std::vector<TileSource> DefaultTiles();

struct MapDataOptions {
    QByteArray volumeLabel;  // as the Master-TOC stores it
    // The first is shown, the others offered; none: plain ground.
    std::vector<TileSource> tiles;
    PlaceSettings places = {};  // where the pictures were taken; disabled: nowhere
};

// data.js: a script that sets the one variable GPSCARD_MAP to the pictures
// (each with where it was taken: city, region, country, country_code, and
// region_de, country_de in German where the data has them; null where
// unknown), the track (split where the time goes backwards), the statistics
// (with the trip's cities and countries, each once, in card order) and what
// was left out. `entries` are all entries read, pictures or not, in order.
// Every text is a JSON string that stays inert inside a script element.
QByteArray MapDataScript(const std::vector<MapPicture>& pictures,
                         const std::vector<TocEntry>& entries, const MapDataOptions& options);

// JSON text made safe to stand in a script: "<", ">", "&" and the line
// separators U+2028 and U+2029 as \u escapes, so that no "</script>" or
// "<!--" can end or change the script and no old parser breaks a line.
QByteArray ScriptSafeJson(const QByteArray& json);

}  // namespace gpscard
