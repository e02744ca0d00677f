#include "geo/zone_map.h"

#include <QtEndian>
#include <array>
#include <cmath>
#include <cstring>

#include "geo/mapped_file.h"

// The file, all numbers little-endian:
//
//   offset  width  meaning
//   0       8      "GPSZONE1"
//   8       4      B: the grid has 2^B columns from 180°W and 2^B rows from 90°S
//   12      4      zone count Z
//   16      4      offset of the name table: Z offsets (from the table's
//                  start) of NUL-ended ASCII names
//   20      4      offset of the grid: 2^B x 2^B entries, row by row
//   24      4      offset of the nodes (entries below point into them)
//   28      4      end of the nodes
//
// The grid and the nodes as src/geo/polygon_grid.cpp describes them; an
// area's number there is the zone's.

namespace gpscard {

namespace {

uint32_t U32(const uchar* at) { return qFromLittleEndian<quint32>(at); }

}  // namespace

ZoneMap::ZoneMap(const QString& path) {
    if (!Open(path)) {
        if (base_) file_.unmap(const_cast<uchar*>(base_));
        base_ = nullptr;
    }
}

ZoneMap::~ZoneMap() = default;

const ZoneMap& ZoneMap::Installed() {
    static const ZoneMap map(FindDataFile("GPSCARD_ZONE_FILE", QStringLiteral("zones.bin"),
                                          QStringLiteral(GPSCARD_INSTALLED_ZONE_FILE),
                                          QStringLiteral(GPSCARD_SOURCE_ZONE_FILE)));
    return map;
}

bool ZoneMap::Open(const QString& path) {
    base_ = MapWholeFile(file_, path, 32, QStringLiteral("a zone file"), error_);
    if (!base_) return false;
    size_ = file_.size();
    grid_.base = base_;
    grid_.gridBits = int(U32(base_ + 8));
    grid_.areaCount = zoneCount_ = int(U32(base_ + 12));
    namesAt_ = U32(base_ + 16);
    grid_.gridAt = gridAt_ = U32(base_ + 20);
    grid_.nodesAt = U32(base_ + 24);
    grid_.nodesEnd = U32(base_ + 28);
    const bool sound = std::memcmp(base_, "GPSZONE1", 8) == 0 && grid_.Fits(uint64_t(size_)) &&
                       namesAt_ + 4ull * zoneCount_ <= gridAt_;
    if (!sound) {
        error_ = QStringLiteral("%1: not a zone file").arg(path);
        return false;
    }
    for (int i = 0; i < zoneCount_; ++i) {
        const uint64_t at = uint64_t(namesAt_) + U32(base_ + namesAt_ + 4 * i);
        if (at >= gridAt_ || !std::memchr(base_ + at, 0, gridAt_ - at)) {
            error_ = QStringLiteral("%1: not a zone file").arg(path);
            return false;
        }
    }
    return true;
}

QByteArrayView ZoneMap::ZoneName(int index) const {
    if (!base_ || index < 0 || index >= zoneCount_) return {};
    return QByteArrayView(
        reinterpret_cast<const char*>(base_ + namesAt_ + U32(base_ + namesAt_ + 4 * index)));
}

int ZoneMap::ZoneIndexAt(double latitude, double longitude) const {
    if (!base_ || !(latitude >= -90 && latitude <= 90 && longitude >= -180 && longitude <= 180))
        return kNowhere;
    const int area = grid_.AreaAt(latitude, longitude);
    if (area == PolygonGrid::kNone) return kSea;
    return area >= 0 ? area : kNowhere;
}

QByteArrayView ZoneMap::ZoneAt(double latitude, double longitude) const {
    const int index = ZoneIndexAt(latitude, longitude);
    if (index == kSea) return NauticalZone(longitude);
    return ZoneName(index);
}

QByteArrayView NauticalZone(double longitude) {
    static constexpr std::array<const char*, 25> kNames = {
        "Etc/GMT+12", "Etc/GMT+11", "Etc/GMT+10", "Etc/GMT+9",  "Etc/GMT+8",
        "Etc/GMT+7",  "Etc/GMT+6",  "Etc/GMT+5",  "Etc/GMT+4",  "Etc/GMT+3",
        "Etc/GMT+2",  "Etc/GMT+1",  "Etc/GMT",    "Etc/GMT-1",  "Etc/GMT-2",
        "Etc/GMT-3",  "Etc/GMT-4",  "Etc/GMT-5",  "Etc/GMT-6",  "Etc/GMT-7",
        "Etc/GMT-8",  "Etc/GMT-9",  "Etc/GMT-10", "Etc/GMT-11", "Etc/GMT-12"};
    if (!(longitude >= -180 && longitude <= 180)) return {};
    const int band = std::clamp(int(std::floor((longitude + 7.5) / 15)), -12, 12);
    return QByteArrayView(kNames[size_t(band + 12)]);
}

}  // namespace gpscard
