#!/usr/bin/env bash
# Takes docs/screenshot.png from the real program with the demo card loaded:
# the track exported and plotted, and the picture of a picked point shown.
# Usage: tools/screenshot.sh [BUILD_DIR]   (default build/release, as run.sh builds)
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=$(realpath "${1:-$root/build/release}")
# shellcheck source=../tests/e2e/lib.sh
source "$root/tests/e2e/lib.sh"

work=$(mktemp -d)
trap 'e2e_cleanup; rm -rf "$work"' EXIT
cp "$build/demo/demo_card.img" "$work/demo_card.img"

e2e_start_xvfb
cd "$work"
e2e_start_gpscard "$build/src/app/gpscard"
e2e_click "${E2E_BUTTON9[@]}"
e2e_answer_dialog "Imagedatei öffnen" "$work/demo_card.img"
e2e_click "${E2E_BUTTON7[@]}"
e2e_wait_for 30 bash -c "ls '$work'/GPS_*.gpx"
e2e_click 760 60
e2e_wait_for 20 test -s "$work/Scroll.jpg"
sleep 1
mkdir -p "$root/docs"
e2e_screenshot "$root/docs/screenshot.png"
echo "wrote docs/screenshot.png"
