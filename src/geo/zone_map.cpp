#include "geo/zone_map.h"

#include <sys/mman.h>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QtEndian>
#include <array>
#include <cmath>
#include <cstring>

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
// An entry is 4 bytes: the top two bits its kind, the rest its value.
//   0  one zone in the whole box: its number, 0xFFFF for none (open sea)
//   1  the box split in four: at value, 4 entries for the south-west,
//      south-east, north-west, north-east quarters
//   2  polygons: at value, a 2-byte zone count, then per zone its 2-byte
//      number and ring count, per ring a 2-byte vertex count and the
//      vertices as 2-byte x, y
// Inside a grid cell, x and y run from 0 at its west and south edges to
// 65535 at its east and north edges; a box [x0, x1] splits at
// (x0 + x1) / 2 rounded down, a point on the line belonging to the east
// (north) half. A point lies in the first zone, in file order, whose rings
// it is inside of by the even-odd rule.

namespace gpscard {

namespace {

constexpr double kSteps = 65535.0;
constexpr uint32_t kKindZone = 0, kKindSplit = 1, kKindPolygons = 2;
constexpr uint32_t kSeaValue = 0xffff;

uint32_t U32(const uchar* at) { return qFromLittleEndian<quint32>(at); }
uint16_t U16(const uchar* at) { return qFromLittleEndian<quint16>(at); }

QString FindInstalledFile() {
    const QByteArray forced = qgetenv("GPSCARD_ZONE_FILE");
    if (!forced.isEmpty()) return QString::fromLocal8Bit(forced);
    QStringList candidates;
    if (QCoreApplication::instance())
        candidates << QCoreApplication::applicationDirPath() +
                          QStringLiteral("/../share/gpscard/zones.bin");
    candidates << QStringLiteral(GPSCARD_INSTALLED_ZONE_FILE)
               << QStringLiteral(GPSCARD_SOURCE_ZONE_FILE);
    for (const QString& c : candidates)
        if (QFileInfo::exists(c)) return c;
    return candidates.last();
}

}  // namespace

ZoneMap::ZoneMap(const QString& path) {
    if (!Open(path)) {
        if (base_) file_.unmap(const_cast<uchar*>(base_));
        base_ = nullptr;
    }
}

ZoneMap::~ZoneMap() = default;

const ZoneMap& ZoneMap::Installed() {
    static const ZoneMap map(FindInstalledFile());
    return map;
}

bool ZoneMap::Open(const QString& path) {
    file_.setFileName(path);
    if (!file_.open(QIODevice::ReadOnly)) {
        error_ = QStringLiteral("%1: %2").arg(path, file_.errorString());
        return false;
    }
    size_ = file_.size();
    if (size_ < 32 || size_ > 0x7fffffff) {
        error_ = QStringLiteral("%1: not a zone file").arg(path);
        return false;
    }
    base_ = file_.map(0, size_);
    if (!base_) {
        error_ = QStringLiteral("%1: %2").arg(path, file_.errorString());
        return false;
    }
    // A lookup touches a handful of scattered pages; reading ahead around
    // each would only fetch pages no lookup needs.
    ::madvise(const_cast<uchar*>(base_), size_t(size_), MADV_RANDOM);
    gridBits_ = int(U32(base_ + 8));
    zoneCount_ = int(U32(base_ + 12));
    namesAt_ = U32(base_ + 16);
    gridAt_ = U32(base_ + 20);
    nodesAt_ = U32(base_ + 24);
    nodesEnd_ = U32(base_ + 28);
    const uint64_t gridBytes = gridBits_ >= 1 && gridBits_ <= 12 ? 4ull << (2 * gridBits_) : 0;
    const bool sound = std::memcmp(base_, "GPSZONE1", 8) == 0 && gridBytes != 0 && zoneCount_ > 0 &&
                       zoneCount_ < int(kSeaValue) && namesAt_ + 4ull * zoneCount_ <= gridAt_ &&
                       gridAt_ + gridBytes <= nodesAt_ && nodesAt_ <= nodesEnd_ &&
                       nodesEnd_ <= uint64_t(size_);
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
    const int cells = 1 << gridBits_;
    const double gx = (longitude + 180) / (360.0 / cells), gy = (latitude + 90) / (180.0 / cells);
    const int col = std::min(cells - 1, int(gx)), row = std::min(cells - 1, int(gy));
    const double x = (gx - col) * kSteps, y = (gy - row) * kSteps;
    uint32_t entry = U32(base_ + gridAt_ + 4 * (uint64_t(row) * cells + col));
    uint32_t x0 = 0, y0 = 0, x1 = 65535, y1 = 65535;
    while (entry >> 30 == kKindSplit) {
        const uint32_t at = entry & 0x3fffffff;
        if (uint64_t(nodesAt_) + at + 16 > nodesEnd_) return kNowhere;
        const uint32_t xm = (x0 + x1) / 2, ym = (y0 + y1) / 2;
        const bool east = x >= xm, north = y >= ym;
        (east ? x0 : x1) = xm;
        (north ? y0 : y1) = ym;
        entry = U32(base_ + nodesAt_ + at + 4 * ((east ? 1 : 0) + (north ? 2 : 0)));
    }
    if (entry >> 30 == kKindPolygons) return LeafZone(entry & 0x3fffffff, x, y);
    if (entry >> 30 != kKindZone) return kNowhere;
    const uint32_t zone = entry & 0xffff;
    if (zone == kSeaValue) return kSea;
    return int(zone) < zoneCount_ ? int(zone) : kNowhere;
}

int ZoneMap::LeafZone(uint32_t offset, double x, double y) const {
    if (uint64_t(nodesAt_) + offset + 2 > nodesEnd_) return kNowhere;
    const uchar* at = base_ + nodesAt_ + offset;
    const uchar* const end = base_ + nodesEnd_;
    const int zones = U16(at);
    at += 2;
    for (int z = 0; z < zones; ++z) {
        if (end - at < 4) return kNowhere;
        const int zone = U16(at), rings = U16(at + 2);
        at += 4;
        bool inside = false;
        for (int r = 0; r < rings; ++r) {
            if (end - at < 2) return kNowhere;
            const int n = U16(at);
            at += 2;
            if (end - at < 4 * n) return kNowhere;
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
        if (inside) return zone < zoneCount_ ? zone : kNowhere;
    }
    return kSea;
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
