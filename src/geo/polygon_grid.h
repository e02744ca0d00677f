#pragma once

#include <QtGlobal>
#include <cstdint>

namespace gpscard {

// The polygon quadtree of a mapped boundary file (zones.bin, places.bin),
// as tools/polygon_grid.cjs writes it: which numbered area a position lies
// in. The owner checks that the offsets lie inside the file; the nodes are
// checked as they are read.
struct PolygonGrid {
    static constexpr int kNone = -1;    // inside no area (the sea)
    static constexpr int kBroken = -2;  // the file is damaged there

    const uchar* base = nullptr;
    int gridBits = 0;
    int areaCount = 0;
    uint32_t gridAt = 0, nodesAt = 0, nodesEnd = 0;

    // Whether the grid of 2^gridBits x 2^gridBits entries and the nodes fit
    // in a file of `size` bytes, in this order.
    bool Fits(uint64_t size) const;
    // The area at a position, which must lie on the globe.
    int AreaAt(double latitude, double longitude) const;

private:
    int LeafArea(uint32_t at, double x, double y) const;
};

}  // namespace gpscard
