#!/usr/bin/env bash
# End-to-end: "Bilder lesen" with "GPS-Daten in Bilder schreiben" off writes
# the pictures byte for byte as gpscard-cli extracts them; with it on, every
# picture carries its entry's position for exiftool, and the display file
# Scroll.jpg stays untagged.
# Usage: geotag_test.sh GPSCARD_BINARY GPSCARD_CLI_BINARY DEMO_CARD_IMAGE
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
# shellcheck source=lib.sh
source "$here/lib.sh"

binary=$(realpath "$1")
cli=$(realpath "$2")
card=$(realpath "$3")
for tool in Xvfb xdotool import exiftool sha256sum; do
  command -v "$tool" >/dev/null || { echo "SKIP: $tool is not installed"; exit 77; }
done

work=$(mktemp -d)
trap 'e2e_cleanup; [ -n "${E2E_KEEP:-}" ] && cp -r "$work" "$E2E_KEEP"; rm -rf "$work"' EXIT
mkdir -p "$work/karten" "$work/aus" "$work/an" "$work/cli"
cp "$card" "$work/karten/demo_card.img"
export E2E_LOG="$work/gpscard.log"

# The pictures' bytes, and each picture's position, as the card holds them.
"$cli" extract -C "$work/cli" "$card" >/dev/null
"$cli" list --folder BILDER "$card" | tail -n +2 | cut -f 3,6,7 >"$work/positions.tsv"
pictures=$(wc -l <"$work/positions.tsv")
hashes() { (cd "$1" && sha256sum -- *.jpg | cut -d ' ' -f 1 | sort); }

e2e_start_xvfb
cd "$work/karten"
e2e_start_gpscard "$binary"

echo "-- Image laden"
e2e_click "${E2E_BUTTON9[@]}"
e2e_answer_dialog "Imagedatei öffnen" "$work/karten/demo_card.img"
e2e_click "${E2E_CHECKBOX1[@]}"

extract_into() {
  e2e_click "${E2E_BUTTON4[@]}"
  # The count is taken anew at every poll.
  if ! e2e_wait_for 60 bash -c "[ \$(find '$work/karten' -maxdepth 1 -name 'IMG*.jpg' | wc -l) -ge $pictures ]"; then
    e2e_screenshot "$work/unfinished.png"
    e2e_fail "not every picture was written ($(find "$work/karten" -maxdepth 1 -name 'IMG*.jpg' | wc -l) of $pictures)"
  fi
  # The last pictures may still be in writing: wait until all carry their tags.
  if [ "${2:-}" = tagged ]; then
    e2e_wait_for 20 bash -c "[ \$(exiftool -q -q -if '\$GPSLatitude' -p '\$FileName' '$work/karten' 2>/dev/null | wc -l) -ge $pictures ]" ||
      e2e_fail "not every picture carries a position"
  fi
  mv "$work"/karten/IMG*.jpg "$1/"
}

echo "-- Bilder lesen, GPS-Daten in Bilder schreiben off"
extract_into "$work/aus"
[ "$(hashes "$work/aus")" = "$(hashes "$work/cli")" ] || e2e_fail "the pictures differ from the card's bytes"
echo "   $pictures pictures, byte for byte the card's"

echo "-- Bilder lesen, GPS-Daten in Bilder schreiben on"
e2e_click "${E2E_CHECKBOX8[@]}"
extract_into "$work/an" tagged
exiftool -n -T -FileName -GPSLatitude -GPSLongitude "$work/an" >"$work/tags.tsv"
checked=$(awk -F '\t' '
  NR == FNR { lat[$1] = $2; lon[$1] = $3; next }
  {
    file = $1; sub(/_.*/, "", file)
    if (!(file in lat)) { print "no entry for " $1 > "/dev/stderr"; exit 1 }
    # The list gives the shortest text that reads back as the stored float,
    # within half a float step (2e-6 below 64 degrees) of it.
    d1 = $2 - lat[file]; d2 = $3 - lon[file]
    if (d1 < -3e-6 || d1 > 3e-6 || d2 < -3e-6 || d2 > 3e-6) {
      print $1 ": " $2 " " $3 " for " lat[file] " " lon[file] > "/dev/stderr"; exit 1
    }
    n++
  }
  END { print n + 0 }' "$work/positions.tsv" "$work/tags.tsv") || e2e_fail "a picture carries the wrong position"
[ "$checked" -eq "$pictures" ] || e2e_fail "only $checked of $pictures pictures carry a position"
echo "   exiftool finds the entry's position in all $checked pictures"

echo "-- Bildausgabe aktivieren: the display file stays as the card holds it"
e2e_click "${E2E_CHECKBOX3[@]}"
# Scroll.jpg is rewritten in place: it is one of the card's pictures once
# the step has written it whole.
hashes "$work/cli" >"$work/card_hashes"
scroll_is_a_picture() {
  [ -s "$work/karten/Scroll.jpg" ] &&
    grep -qx "$(sha256sum "$work/karten/Scroll.jpg" | cut -d ' ' -f 1)" "$work/card_hashes"
}
e2e_wait_for 20 scroll_is_a_picture || e2e_fail "Scroll.jpg is not one of the card's pictures as stored"
[ -z "$(exiftool -s3 -GPSLatitude "$work/karten/Scroll.jpg")" ] || e2e_fail "Scroll.jpg was tagged"
kill -0 "$E2E_APP_PID" || e2e_fail "the program ended"
echo "   Scroll.jpg untagged"
