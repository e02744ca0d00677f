#pragma once

#include <QByteArray>
#include <vector>

namespace gpscard {

// One file of the page's own (markup, script, style), as the program
// carries it.
struct PageAsset {
    const char* path;  // relative to the map folder
    QByteArray bytes;
};
const std::vector<PageAsset>& PageAssets();

}  // namespace gpscard
