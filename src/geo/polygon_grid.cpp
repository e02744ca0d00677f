#include "geo/polygon_grid.h"

#include <QtEndian>
#include <algorithm>

// The grid: 2^B columns from 180°W and 2^B rows from 90°S of 4-byte entries,
// row by row, all numbers little-endian. An entry's top two bits are its
// kind, the rest its value:
//   0  one area in the whole box: its number, 0xFFFF for none
//   1  the box split in four: at value (from the nodes' start), 4 entries
//      for the south-west, south-east, north-west, north-east quarters
//   2  polygons: at value, a 2-byte area count, then per area its 2-byte
//      number and ring count, per ring a 2-byte vertex count and the
//      vertices as 2-byte x, y
// Inside a grid cell, x and y run from 0 at its west and south edges to
// 65535 at its east and north edges; a box [x0, x1] splits at
// (x0 + x1) / 2 rounded down, a point on the line belonging to the east
// (north) half. A point lies in the first area, in file order, whose rings
// it is inside of by the even-odd rule.

namespace gpscard {

namespace {

constexpr double kSteps = 65535.0;
constexpr uint32_t kKindOne = 0, kKindSplit = 1, kKindPolygons = 2;
constexpr uint32_t kNoneValue = 0xffff;

uint32_t U32(const uchar* at) { return qFromLittleEndian<quint32>(at); }
uint16_t U16(const uchar* at) { return qFromLittleEndian<quint16>(at); }

}  // namespace

bool PolygonGrid::Fits(uint64_t size) const {
    const uint64_t gridBytes = gridBits >= 1 && gridBits <= 12 ? 4ull << (2 * gridBits) : 0;
    return gridBytes != 0 && areaCount > 0 && areaCount < int(kNoneValue) &&
           uint64_t(gridAt) + gridBytes <= nodesAt && nodesAt <= nodesEnd && nodesEnd <= size;
}

int PolygonGrid::AreaAt(double latitude, double longitude) const {
    const int cells = 1 << gridBits;
    const double gx = (longitude + 180) / (360.0 / cells), gy = (latitude + 90) / (180.0 / cells);
    const int col = std::min(cells - 1, int(gx)), row = std::min(cells - 1, int(gy));
    const double x = (gx - col) * kSteps, y = (gy - row) * kSteps;
    uint32_t entry = U32(base + gridAt + 4 * (uint64_t(row) * cells + col));
    uint32_t x0 = 0, y0 = 0, x1 = 65535, y1 = 65535;
    while (entry >> 30 == kKindSplit) {
        const uint32_t at = entry & 0x3fffffff;
        if (uint64_t(nodesAt) + at + 16 > nodesEnd) return kBroken;
        const uint32_t xm = (x0 + x1) / 2, ym = (y0 + y1) / 2;
        const bool east = x >= xm, north = y >= ym;
        (east ? x0 : x1) = xm;
        (north ? y0 : y1) = ym;
        entry = U32(base + nodesAt + at + 4 * ((east ? 1 : 0) + (north ? 2 : 0)));
    }
    if (entry >> 30 == kKindPolygons) return LeafArea(entry & 0x3fffffff, x, y);
    if (entry >> 30 != kKindOne) return kBroken;
    const uint32_t area = entry & 0xffff;
    if (area == kNoneValue) return kNone;
    return int(area) < areaCount ? int(area) : kBroken;
}

int PolygonGrid::LeafArea(uint32_t offset, double x, double y) const {
    if (uint64_t(nodesAt) + offset + 2 > nodesEnd) return kBroken;
    const uchar* at = base + nodesAt + offset;
    const uchar* const end = base + nodesEnd;
    const int areas = U16(at);
    at += 2;
    for (int a = 0; a < areas; ++a) {
        if (end - at < 4) return kBroken;
        const int area = U16(at), rings = U16(at + 2);
        at += 4;
        bool inside = false;
        for (int r = 0; r < rings; ++r) {
            if (end - at < 2) return kBroken;
            const int n = U16(at);
            at += 2;
            if (end - at < 4 * n) return kBroken;
            if (n == 0) continue;
            // Even-odd: count the edges a ray from the point to the east crosses.
            double xj = U16(at + 4 * (n - 1)), yj = U16(at + 4 * (n - 1) + 2);
            for (int i = 0; i < n; ++i) {
                const double xi = U16(at + 4 * i), yi = U16(at + 4 * i + 2);
                if ((yi > y) != (yj > y) && x < xj + (y - yj) * (xi - xj) / (yi - yj))
                    inside = !inside;
                xj = xi;
                yj = yi;
            }
            at += 4 * n;
        }
        if (inside) return area < areaCount ? area : kBroken;
    }
    return kNone;
}

}  // namespace gpscard
