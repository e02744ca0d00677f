#pragma once

#include <QByteArray>
#include <string>
#include <vector>

#include "known_local_times.h"

namespace gpscard::bench {

// The track documents of `gpscard-cli gpx` and `export --as kml|geojson|csv`
// (without --links-to) made the plainest way: the fields read straight from
// the image bytes, numbers and times written with std::to_chars and digit
// pairs into one growing buffer, names kept unique through a table of
// 64-bit hashes of its own. Byte for byte the program's documents (the bench checks
// them); the GPX's time of making is `madeAt`.
enum class PlainDocumentKind { Gpx, Kml, GeoJson, Csv };
// The local times are given (`locals`, one for each entry).
void FormatDocumentPlainly(const QByteArray& image, const std::vector<KnownLocalTime>& locals,
                           PlainDocumentKind kind, const char* creator, const char* madeAt,
                           std::string& out);

}  // namespace gpscard::bench
