#!/usr/bin/env bash
# Takes docs/map.png from headless chromium: the map page of the demo card,
# its seventh picture selected. No request leaves the machine, so the map
# shows plain ground (--tiles none), as it does offline.
# Usage: tools/map_screenshot.sh [BUILD_DIR]   (default build/release, as run.sh builds)
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=$(realpath "${1:-$root/build/release}")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
"$build/src/cli/gpscard-cli" map -C "$work/map" --tiles none "$build/demo/demo_card.img" >/dev/null
mkdir -p "$root/docs"
node "$root/tests/browser/screenshot.mjs" "${GPSCARD_CHROMIUM:-/usr/lib/chromium/chromium}" \
  "$work/map/index.html" "$root/docs/map.png"
echo "wrote docs/map.png"
