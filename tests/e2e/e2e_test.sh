#!/usr/bin/env bash
# End-to-end: the real program under Xvfb, driven with clicks as a user does.
# Usage: e2e_test.sh GPSCARD_BINARY DEMO_CARD_IMAGE
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
# shellcheck source=lib.sh
source "$here/lib.sh"

binary=$(realpath "$1")
card=$(realpath "$2")
for tool in Xvfb xdotool import djpeg; do
  command -v "$tool" >/dev/null || { echo "SKIP: $tool is not installed"; exit 77; }
done

work=$(mktemp -d)
trap 'e2e_cleanup; [ -n "${E2E_KEEP:-}" ] && cp -r "$work" "$E2E_KEEP"; rm -rf "$work"' EXIT
mkdir -p "$work/start" "$work/karten"
cp "$card" "$work/karten/demo_card.img"
export E2E_LOG="$work/gpscard.log"

e2e_start_xvfb
cd "$work/start"
e2e_start_gpscard "$binary"
e2e_screenshot "$work/at-start.png"

count_files() { find "$work/karten" -maxdepth 1 -name "$1" | wc -l; }
# Whether at least $1 files match $2: a command that counts anew at every poll.
at_least_files() { [ "$(count_files "$2")" -ge "$1" ]; }

echo "-- Image laden"
e2e_click "${E2E_BUTTON9[@]}"
e2e_answer_dialog "Imagedatei öffnen" "$work/karten/demo_card.img"

echo "-- Master-TOC lesen"
e2e_click "${E2E_BUTTON2[@]}"

echo "-- TOC-Einträge lesen"
e2e_click "${E2E_CHECKBOX1[@]}"
e2e_click "${E2E_BUTTON6[@]}"
e2e_wait_for 20 at_least_files 1 'TOC_*.txt' || e2e_fail "no listing file"
listing=$(find "$work/karten" -maxdepth 1 -name 'TOC_*.txt' | head -n 1)
e2e_wait_for 10 grep -q $'^Ordnername: BILDER\r$' "$listing" || e2e_fail "the listing holds no picture entry"
grep -q $'^TOC-Eintrag: 1\r$' "$listing" || e2e_fail "the listing lacks entry 1"
entries=$(grep -c '^TOC-Eintrag: ' "$listing")
pictures=$(grep -c $'^Ordnername: BILDER\r$' "$listing")
echo "   listing: $entries entries, $pictures pictures"

echo "-- Bilder lesen (Alle Elemente lesen is still checked)"
e2e_click "${E2E_BUTTON4[@]}"
e2e_wait_for 60 at_least_files "$pictures" 'IMG*.jpg' || e2e_fail "not every picture was written"
sleep 0.5
for jpg in "$work"/karten/IMG*.jpg; do
  djpeg -outfile /dev/null "$jpg" 2>/dev/null || e2e_fail "$(basename "$jpg") does not decode"
done
echo "   $(count_files 'IMG*.jpg') pictures written, all decode"

echo "-- GPS-Datensatz auslesen"
e2e_click "${E2E_BUTTON7[@]}"
e2e_wait_for 30 at_least_files 1 'GPS_Inhalt*.gpx' || e2e_fail "no GPX file"
test "$(count_files 'GPS_Inhalt*.txt')" -ge 1 || e2e_fail "no GPS table"
gpx=$(find "$work/karten" -maxdepth 1 -name 'GPS_Inhalt*.gpx' | head -n 1)
e2e_wait_for 10 grep -q '</gpx>' "$gpx" || e2e_fail "the GPX file is not complete"
if command -v gpsbabel >/dev/null; then
  points=$(gpsbabel -t -i gpx -f "$gpx" -o unicsv -F - | tail -n +2 | wc -l)
  [ "$points" -gt 10 ] || e2e_fail "gpsbabel read only $points points"
  echo "   gpsbabel reads $points track points"
fi
sleep 0.5
e2e_screenshot "$work/after-export.png"
# The plot is white inside a black border once it is drawn.
border=$(convert "$work/after-export.png" -format '%[pixel:p{688,8}]' info:)
inside=$(convert "$work/after-export.png" -format '%[pixel:p{700,20}]' info:)
case "$border/$inside" in
  *"(0,0,0)/"*"(255,255,255)"|black/white) ;;
  *) e2e_fail "the track plot is not shown (border $border, inside $inside)" ;;
esac

echo "-- a click on the plot"
rm -f "$work/karten/Scroll.jpg"
e2e_click "${E2E_IMAGE2[@]}"
e2e_wait_for 20 test -s "$work/karten/Scroll.jpg" || e2e_fail "the picked point showed no picture"
djpeg -outfile /dev/null "$work/karten/Scroll.jpg" || e2e_fail "Scroll.jpg does not decode"
sleep 0.5
e2e_screenshot "$work/after-pick.png"

echo "-- Image entladen"
# Picture output is on and hides the command buttons; "Image entladen" stays.
e2e_click "${E2E_BUTTON9[@]}"
sleep 0.3
e2e_screenshot "$work/at-end.png"

# The picture box must now show a picture of the card, not the start picture.
convert "$work/at-start.png" -crop 640x480+0+0 +repage "$work/start-image1.png"
convert "$work/at-end.png" -crop 640x480+0+0 +repage "$work/end-image1.png"
difference=$(compare -metric AE "$work/start-image1.png" "$work/end-image1.png" null: 2>&1 || true)
[ "${difference%%.*}" -gt 10000 ] 2>/dev/null || e2e_fail "Image1 still shows the start picture ($difference pixels differ)"
colours=$(convert "$work/end-image1.png" -format '%k' info:)
[ "$colours" -gt 50 ] || e2e_fail "Image1 shows no picture ($colours colours)"
kill -0 "$E2E_APP_PID" || e2e_fail "the program ended"
