#!/usr/bin/env bash
# Builds gpscard_qt_writers in Release beside the bench and runs it: the
# program's GPX, KML and GeoJSON writers against QXmlStreamWriter and
# QJsonDocument on documents of a million entries (docs/PERFORMANCE.md).
#
#   bench/qt_writers.sh [RUNS]
#
# Each document in a process of its own: Qt's side holds the document's
# content ready made, several GB at this size.
set -euo pipefail
GPSCARD_ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build="$GPSCARD_ROOT/build/bench"
cmake -S "$GPSCARD_ROOT" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release \
  -DGPSCARD_BUILD_BENCH=ON -DGPSCARD_BUILD_TESTS=OFF >/dev/null
cmake --build "$build" --target gpscard_qt_writers -j "${GPSCARD_JOBS:-$(nproc)}" >/dev/null
echo "cpu: $(grep -m1 'model name' /proc/cpuinfo | cut -d: -f2- | sed 's/^ *//'), $(nproc) cores"
for document in gpx kml geojson; do
  "$build/bench/gpscard_qt_writers" "${1:-5}" "$document"
done
