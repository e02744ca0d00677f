#!/usr/bin/env bash
# Builds the benchmarks in Release, makes their inputs, runs every case
# against its floor and prints one line per case. Run ./test.sh once first
# on a fresh machine: it installs what the build needs (and this script
# installs vipsthumbnail and the browser driver the map's cases need, if
# they are missing).
#
#   bench/run.sh [--repeats N] [--only CASE,...]
#
# As root, "Image erstellen" reads a read-only loop device standing in for
# a card; otherwise it reads the card image file itself.
set -euo pipefail
GPSCARD_ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build="$GPSCARD_ROOT/build/bench"
# shellcheck source=../tools/setup.sh
source "$GPSCARD_ROOT/tools/setup.sh"
# The map thumbnails' floor is vipsthumbnail; the map page's case drives
# chromium through playwright-core.
gpscard_install_packages "${GPSCARD_BENCH_PACKAGES[@]}"
gpscard_install_browser_driver
# The zone lookups' peer: geo-tz, the package whose boundaries the zone file
# is made from (tools/make_zone_data.cjs), at the version it was made from.
geo_tz="$GPSCARD_ROOT/build/bench/geo-tz"
if [ ! -d "$geo_tz/node_modules/geo-tz" ]; then
  mkdir -p "$geo_tz"
  npm install --prefix "$geo_tz" --no-audit --no-fund --loglevel=error geo-tz@8.1.10 >/dev/null ||
    echo "note: geo-tz not installed; the zone case fails" >&2
fi
export GPSCARD_GEO_TZ="$geo_tz/node_modules/geo-tz"

cmake -S "$GPSCARD_ROOT" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release \
  -DGPSCARD_BUILD_BENCH=ON -DGPSCARD_BUILD_TESTS=OFF >/dev/null
cmake --build "$build" --target gpscard_bench -j "$(nproc)" >/dev/null
bench="$build/bench/gpscard_bench"

inputs=$(mktemp -d "${TMPDIR:-/tmp}/gpscard-bench.XXXXXX")
loop=""
cleanup() {
  if [ -n "$loop" ]; then losetup -d "$loop" || true; fi
  rm -rf "$inputs"
}
trap cleanup EXIT

export QT_QPA_PLATFORM=offscreen
export XDG_RUNTIME_DIR="$inputs/runtime"
mkdir -m 700 "$XDG_RUNTIME_DIR"

echo "== machine"
echo "cores: $(nproc)"
echo "cpu: $(grep -m1 'model name' /proc/cpuinfo | cut -d: -f2- | sed 's/^ *//')"
echo "memory: $(awk '/^MemTotal:/ {printf "%.1f GiB", $2 / 1048576}' /proc/meminfo)"
echo "kernel: $(uname -r)"

echo "== inputs"
"$bench" make-inputs "$inputs"

device_args=()
if [ "$(id -u)" -eq 0 ] && command -v losetup >/dev/null 2>&1 &&
  loop=$(losetup -r -f --show "$inputs/pictures_256m.img" 2>/dev/null); then
  echo "card device: $loop (read-only loop device)"
  device_args=(--device "$loop")
else
  loop=""
  echo "card device: the card image file (no loop device: not root, or none to be had)"
fi

echo "== cases"
"$bench" run --inputs "$inputs" "${device_args[@]}" "$@"
