#include "geo/place_map.h"

#include <QtEndian>
#include <algorithm>
#include <cmath>
#include <cstring>

#include "geo/mapped_file.h"

// The file, all numbers little-endian, each block at a multiple of 4:
//
//   offset  width  meaning
//   0       8      "GPSPLAC1"
//   8       4      B: the border grid has 2^B columns and rows
//   12      4      country count C
//   16      4      offset of the countries: C times 16 bytes: alpha-2 (2),
//                  alpha-3 (3), 3 zero bytes, name and German name (4 each)
//   20      4      offset of the border grid, 24 of its nodes, 28 their end:
//                  as src/geo/polygon_grid.cpp describes them, an area's
//                  number there being the country's
//   32      4      region count R
//   36      4      offset of the regions: R times name and German name
//   40      4      K: the places lie in cells of 1/K degree, 360K columns
//                  from 180°W times 180K rows from 90°S
//   44      4      offset of the cells: 360K x 180K + 1 numbers, row by row,
//                  of each cell's first place; the last is the place count
//   48      4      place count P
//   52      4      offset of the places: P times 16 bytes: latitude and
//                  longitude in millionths of a degree (signed), country
//                  (2), region (2; 0xFFFF for none), name (4)
//   56      4      offset of the texts, 60 their end: NUL-ended UTF-8; a
//                  name above is the offset of its text from their start

namespace gpscard {

namespace {

constexpr uint32_t kNoRegion = 0xffff;
constexpr double kKmPerDegree = 111.2;

uint32_t U32(const uchar* at) { return qFromLittleEndian<quint32>(at); }
uint16_t U16(const uchar* at) { return qFromLittleEndian<quint16>(at); }
int32_t I32(const uchar* at) { return qFromLittleEndian<qint32>(at); }

bool OnGlobe(double latitude, double longitude) {
    return latitude >= -90 && latitude <= 90 && longitude >= -180 && longitude <= 180;
}

bool BlockFits(uint64_t at, uint64_t bytes, uint64_t end) { return at + bytes <= end; }

}  // namespace

PlaceMap::PlaceMap(const QString& path) {
    if (!Open(path)) {
        if (base_) file_.unmap(const_cast<uchar*>(base_));
        base_ = nullptr;
    }
}

const PlaceMap& PlaceMap::Installed() {
    static const PlaceMap map(FindDataFile("GPSCARD_PLACE_FILE", QStringLiteral("places.bin"),
                                           QStringLiteral(GPSCARD_INSTALLED_PLACE_FILE),
                                           QStringLiteral(GPSCARD_SOURCE_PLACE_FILE)));
    return map;
}

bool PlaceMap::Open(const QString& path) {
    const QString what = QStringLiteral("a place file");
    base_ = MapWholeFile(file_, path, 64, what, error_);
    if (!base_) return false;
    const uint64_t size = uint64_t(file_.size());
    grid_.base = base_;
    grid_.gridBits = int(U32(base_ + 8));
    grid_.areaCount = countryCount_ = int(U32(base_ + 12));
    countriesAt_ = U32(base_ + 16);
    grid_.gridAt = U32(base_ + 20);
    grid_.nodesAt = U32(base_ + 24);
    grid_.nodesEnd = U32(base_ + 28);
    regionCount_ = int(std::min<uint32_t>(U32(base_ + 32), kNoRegion));
    regionsAt_ = U32(base_ + 36);
    cellsPerDegree_ = int(U32(base_ + 40));
    cellsAt_ = U32(base_ + 44);
    placeCount_ = int(std::min<uint32_t>(U32(base_ + 48), 0x7fffffff));
    placesAt_ = U32(base_ + 52);
    stringsAt_ = U32(base_ + 56);
    stringsEnd_ = U32(base_ + 60);
    const uint64_t cells = uint64_t(360) * 180 * cellsPerDegree_ * cellsPerDegree_ + 1;
    bool sound =
        std::memcmp(base_, "GPSPLAC1", 8) == 0 && grid_.Fits(size) && cellsPerDegree_ >= 1 &&
        cellsPerDegree_ <= 20 && BlockFits(countriesAt_, 16ull * countryCount_, size) &&
        BlockFits(regionsAt_, 8ull * regionCount_, size) && BlockFits(cellsAt_, 4 * cells, size) &&
        BlockFits(placesAt_, 16ull * placeCount_, size) && stringsAt_ < stringsEnd_ &&
        stringsEnd_ <= size && base_[stringsEnd_ - 1] == 0;
    for (int c = 0; sound && c < countryCount_; ++c) {
        const uchar* at = base_ + countriesAt_ + 16 * c;
        sound = U32(at + 8) < stringsEnd_ - stringsAt_ && U32(at + 12) < stringsEnd_ - stringsAt_;
    }
    if (!sound) {
        error_ = QStringLiteral("%1: not %2").arg(path, what);
        return false;
    }
    return true;
}

int PlaceMap::CountryAt(double latitude, double longitude) const {
    if (!base_ || !OnGlobe(latitude, longitude)) return kNone;
    // The borders are cut at 180°; the cells' west edges belong to them.
    const int area = grid_.AreaAt(latitude, longitude == 180 ? -180 : longitude);
    return area >= 0 ? area : (area == PolygonGrid::kNone ? kNone : kBroken);
}

int PlaceMap::NearestPlace(double latitude, double longitude, double radiusKm, int country) const {
    if (!base_ || !OnGlobe(latitude, longitude) || !(radiusKm > 0)) return kNone;
    const int k = cellsPerDegree_, cols = 360 * k, rows = 180 * k;
    // Distances on the plane of degrees, longitudes shrunk to the latitude's
    // circle: within a few dozen kilometres as good as the sphere's.
    const double shrink = std::max(std::cos(latitude * M_PI / 180), 1e-6);
    const double reach = radiusKm / kKmPerDegree;  // in degrees of latitude
    const int row = std::min(rows - 1, int((latitude + 90) * k));
    const int col = std::min(cols - 1, int((longitude + 180) * k));
    const int rowSpan = int(std::ceil(reach * k)) + 1;
    const int colSpan = std::min(cols / 2, int(std::ceil(reach / shrink * k)) + 1);
    double best = reach * reach;
    int found = kNone;
    // The point's own cell first: it usually holds the answer, and then
    // every farther cell is skipped by its distance alone.
    for (int pass = 0; pass < 2; ++pass) {
        for (int r = std::max(0, row - rowSpan); r <= std::min(rows - 1, row + rowSpan); ++r) {
            const double south = double(r) / k - 90, north = south + 1.0 / k;
            const double dy = latitude < south   ? south - latitude
                              : latitude > north ? latitude - north
                                                 : 0;
            if (dy * dy > best) continue;
            for (int dc = -colSpan; dc <= colSpan; ++dc) {
                if ((pass == 0) != (r == row && dc == 0)) continue;
                const int c = ((col + dc) % cols + cols) % cols;
                const double dx = std::max(0, std::abs(dc) - 1) / double(k) * shrink;
                if (dy * dy + dx * dx > best) continue;
                const uint32_t first = U32(base_ + cellsAt_ + 4 * (uint64_t(r) * cols + c));
                const uint32_t end = U32(base_ + cellsAt_ + 4 * (uint64_t(r) * cols + c + 1));
                if (first > end || end > uint32_t(placeCount_)) return kBroken;
                for (uint32_t p = first; p < end; ++p) {
                    const uchar* at = base_ + placesAt_ + 16 * uint64_t(p);
                    if (country != kAnyCountry && U16(at + 8) != country) continue;
                    const double py = I32(at) * 1e-6 - latitude;
                    double px = std::abs(I32(at + 4) * 1e-6 - longitude);
                    if (px > 180) px = 360 - px;
                    px *= shrink;
                    const double d = py * py + px * px;
                    if (d <= best) {
                        best = d;
                        found = int(p);
                    }
                }
            }
        }
    }
    return found;
}

QByteArrayView PlaceMap::Text(uint32_t offset) const {
    if (!base_ || offset >= stringsEnd_ - stringsAt_) return {};
    return QByteArrayView(reinterpret_cast<const char*>(base_ + stringsAt_ + offset));
}

QByteArrayView PlaceMap::CountryCode(int country) const {
    if (!base_ || country < 0 || country >= countryCount_) return {};
    const char* at = reinterpret_cast<const char*>(base_ + countriesAt_ + 16 * country);
    return QByteArrayView(at, at[1] ? 2 : 0);
}

QByteArrayView PlaceMap::CountryCode3(int country) const {
    if (!base_ || country < 0 || country >= countryCount_) return {};
    const char* at = reinterpret_cast<const char*>(base_ + countriesAt_ + 16 * country + 2);
    return QByteArrayView(at, at[2] ? 3 : 0);
}

QByteArrayView PlaceMap::CountryName(int country, Names names) const {
    if (!base_ || country < 0 || country >= countryCount_) return {};
    return Text(U32(base_ + countriesAt_ + 16 * country + (names == Names::kGerman ? 12 : 8)));
}

const uchar* PlaceMap::Place(int place) const {
    if (!base_ || place < 0 || place >= placeCount_) return nullptr;
    return base_ + placesAt_ + 16 * uint64_t(place);
}

int PlaceMap::PlaceCountry(int place) const {
    const uchar* at = Place(place);
    if (!at) return kNone;
    const int country = U16(at + 8);
    return country < countryCount_ ? country : kBroken;
}

QByteArrayView PlaceMap::PlaceName(int place) const {
    const uchar* at = Place(place);
    return at ? Text(U32(at + 12)) : QByteArrayView();
}

QByteArrayView PlaceMap::PlaceRegion(int place, Names names) const {
    const uchar* at = Place(place);
    if (!at) return {};
    const uint32_t region = U16(at + 10);
    if (region == kNoRegion || region >= uint32_t(regionCount_)) return {};
    return Text(U32(base_ + regionsAt_ + 8 * region + (names == Names::kGerman ? 4 : 0)));
}

}  // namespace gpscard
