#pragma once

#include <QByteArrayView>
#include <QFile>
#include <QString>
#include <memory>

#include "geo/polygon_grid.h"

namespace gpscard {

// The time-zone boundaries the program ships (data/zones.bin, made by
// tools/make_zone_data.cjs): which zone a position lies in. The file is
// mapped, not read, so a lookup touches only the pages it needs.
class ZoneMap {
public:
    // A map over the file at `path`; one that can't be opened or makes no
    // sense answers nothing, and Error() says why.
    explicit ZoneMap(const QString& path);
    ~ZoneMap();
    ZoneMap(const ZoneMap&) = delete;
    ZoneMap& operator=(const ZoneMap&) = delete;

    // The installed file, opened at the first call: $GPSCARD_ZONE_FILE, else
    // share/gpscard/zones.bin beside the program's folder, else the
    // installation's data folder, else the source tree's data/.
    static const ZoneMap& Installed();

    bool IsOpen() const { return base_ != nullptr; }
    const QString& Error() const { return error_; }

    // The IANA name of the zone at the position; at sea, outside every zone,
    // the nautical zone of the longitude ("Etc/GMT-2"). Empty for a position
    // no globe has, and for every position when the file is not open.
    QByteArrayView ZoneAt(double latitude, double longitude) const;

    // The number of the zone in the file, kSea outside every zone, kNowhere
    // for an impossible position or a closed map.
    static constexpr int kSea = -1;
    static constexpr int kNowhere = -2;
    int ZoneIndexAt(double latitude, double longitude) const;
    QByteArrayView ZoneName(int index) const;
    int ZoneCount() const { return zoneCount_; }

private:
    bool Open(const QString& path);

    QFile file_;
    const uchar* base_ = nullptr;
    qint64 size_ = 0;
    QString error_;
    PolygonGrid grid_;
    int zoneCount_ = 0;
    uint32_t namesAt_ = 0, gridAt_ = 0;
};

// The nautical zone of a longitude in 15° bands centred on multiples of 15°:
// "Etc/GMT" near Greenwich, "Etc/GMT-12" west of 180°E, "Etc/GMT+12" east
// of 180°W (the names' signs are the reverse of the offsets').
QByteArrayView NauticalZone(double longitude);

}  // namespace gpscard
