// The points a data conversion drew beside its file, to check the file
// against the source polygons with: "LAT LON ANSWER" a line, "-" for none.
#pragma once

#include <QByteArray>
#include <QFile>
#include <QList>
#include <QString>
#include <optional>
#include <vector>

namespace gpscard::testing {

struct SourcePoint {
    double north = 0, east = 0;
    QByteArray answer;  // "-": at sea, outside every area
    QByteArray line;    // for the failure message
};

// Nothing when the file can't be read or a line is not of three fields.
inline std::optional<std::vector<SourcePoint>> ReadSourcePoints(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) return std::nullopt;
    std::vector<SourcePoint> points;
    while (!file.atEnd()) {
        const QByteArray line = file.readLine().trimmed();
        if (line.startsWith('#')) continue;
        const QList<QByteArray> f = line.split(' ');
        if (f.size() != 3) return std::nullopt;
        points.push_back({f[0].toDouble(), f[1].toDouble(), f[2], line});
    }
    return points;
}

}  // namespace gpscard::testing
