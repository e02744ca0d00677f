#!/usr/bin/env bash
# Takes docs/window_map.png from the real program: the demo card loaded,
# "Karte erstellen" clicked and a folder chosen, the status line saying
# where the map went. xdg-open is a stand-in that only notes the page it was
# given, so no browser window covers the program; the script checks that
# the page it was handed is the map's, in a new folder inside the chosen one.
# Usage: tools/window_map_screenshot.sh [BUILD_DIR]   (default build/release)
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=$(realpath "${1:-$root/build/release}")
# shellcheck source=../tests/e2e/lib.sh
source "$root/tests/e2e/lib.sh"

work=$(mktemp -d)
trap 'e2e_cleanup; rm -rf "$work"' EXIT
cp "$build/demo/demo_card.img" "$work/demo_card.img"
mkdir "$work/bin" "$work/Karten"
touch "$work/Karten/Urlaub.jpg"
cat >"$work/bin/xdg-open" <<SCRIPT
#!/bin/sh
printf '%s\n' "\$1" >>"$work/opened"
SCRIPT
chmod +x "$work/bin/xdg-open"
export PATH="$work/bin:$PATH"

e2e_start_xvfb
cd "$work"
e2e_start_gpscard "$build/src/app/gpscard"
e2e_click "${E2E_BUTTON9[@]}"
e2e_answer_dialog "Imagedatei öffnen" "$work/demo_card.img"
e2e_click 712 284
e2e_answer_dialog "Ordner für die Karte wählen" "$work/Karten"
e2e_wait_for 60 test -s "$work/opened"
page=$(cat "$work/opened")
[ "$page" = "$work/Karten/GPSLOGGER 2026-06-21/index.html" ] || e2e_fail "handed $page"
[ "$(ls "$work/Karten" | tr '\n' '|')" = "GPSLOGGER 2026-06-21|Urlaub.jpg|" ] ||
  e2e_fail "the chosen folder holds $(ls "$work/Karten")"
sleep 1
mkdir -p "$root/docs"
e2e_screenshot "$root/docs/window_map.png"
echo "wrote docs/window_map.png ($page)"
