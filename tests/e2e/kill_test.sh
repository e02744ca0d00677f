#!/usr/bin/env bash
# End-to-end: the real program under Xvfb is killed with SIGKILL in the middle
# of "Bilder lesen" and of "Image erstellen". No file under a final name may
# be partial: every picture there decodes cleanly, and the image file that was
# there before is unchanged. Only hidden .NAME.XXXXXX.part files may remain
# (a new file is written without a name, which goes with the program).
# Usage: kill_test.sh GPSCARD_BINARY CARD_GENERATOR FAKE_UDISKS
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
# shellcheck source=lib.sh
source "$here/lib.sh"

binary=$(realpath "$1")
generator=$(realpath "$2")
fake_udisks=$(realpath "$3")
for tool in Xvfb xdotool djpeg; do
  command -v "$tool" >/dev/null || { echo "SKIP: $tool is not installed"; exit 77; }
done

work=$(mktemp -d)
loop=""
finish() {
  e2e_cleanup
  [ -n "$loop" ] && losetup -d "$loop" 2>/dev/null || true
  rm -rf "$work"
}
trap finish EXIT
mkdir -p "$work/start" "$work/karten"
card="$work/karten/kill_card.img"
"$generator" "$card" 4000
export E2E_LOG="$work/gpscard.log"
e2e_start_xvfb

E2E_BUTTON8=(220 668)        # Image erstellen
E2E_DRIVECOMBO=(80 633)      # the drive selection

# Polls tightly until the program writes a file of the given final-name
# pattern: a temporary file beside it, or a new one without a name yet, which
# the program holds open in that folder.
writing() {
  compgen -G "$work/karten/.$1.*.part" >/dev/null ||
    find "/proc/$E2E_APP_PID/fd" -lname "$work/karten/#* (deleted)" 2>/dev/null | grep -q .
}
wait_for_part() {
  local pattern=$1 deadline=$((SECONDS + 120))
  until writing "$pattern"; do
    [ "$SECONDS" -ge "$deadline" ] && e2e_fail "no temporary file for $pattern appeared"
    sleep 0.01
  done
}

kill_app() {
  kill -KILL "$E2E_APP_PID"
  wait "$E2E_APP_PID" 2>/dev/null || true
}

leftovers() { find "$work/karten" -maxdepth 1 -name '.*.part' -printf '%f\n' | wc -l; }

echo "-- Bilder lesen, killed midway"
cd "$work/start"
e2e_start_gpscard "$binary"
e2e_click "${E2E_BUTTON9[@]}"
e2e_answer_dialog "Imagedatei öffnen" "$card"
e2e_click "${E2E_BUTTON2[@]}"
e2e_click "${E2E_CHECKBOX1[@]}"
e2e_click "${E2E_BUTTON4[@]}"
# The pictures come fast: counted by the shell itself, and the kill follows
# the first picture seen being written after the twentieth.
deadline=$((SECONDS + 180 * ${E2E_TIMEOUT_SCALE:-3}))
shopt -s nullglob
until pictures=("$work"/karten/IMG*.jpg) && [ "${#pictures[@]}" -ge 20 ]; do
  [ "$SECONDS" -ge "$deadline" ] && e2e_fail "the pictures did not start"
  sleep 0.005
done
shopt -u nullglob
wait_for_part 'IMG*.jpg'
kill_app
written=$(find "$work/karten" -maxdepth 1 -name 'IMG*.jpg' | wc -l)
[ "$written" -lt 4000 ] || e2e_fail "the kill came after the last picture"
for jpg in "$work"/karten/IMG*.jpg; do
  # djpeg ends with status 2 on a warning such as a picture cut short.
  djpeg -outfile /dev/null "$jpg" 2>/dev/null || e2e_fail "$(basename "$jpg") is not complete"
done
echo "   $written of 4000 pictures under their names, all complete; $(leftovers) temporary file left"
rm -f "$work"/karten/IMG*.jpg "$work"/karten/.IMG*.part

echo "-- Image erstellen, killed midway"
if [ "$(id -u)" -ne 0 ] || ! command -v losetup >/dev/null || ! command -v dbus-daemon >/dev/null; then
  echo "SKIP: a card reader needs root, losetup and dbus-daemon"
  exit 0
fi
loop=$(losetup -r -f --show "$card") || { echo "SKIP: no loop device"; exit 0; }
# A private bus where the stand-in udisks2 service calls the loop device a
# USB card reader; the program finds it as the system bus.
dbus-daemon --session --nofork --print-address=3 3>"$work/bus" >/dev/null 2>&1 &
E2E_PIDS+=($!)
e2e_wait_for 10 test -s "$work/bus" || e2e_fail "no private bus"
bus=$(head -n 1 "$work/bus")
"$fake_udisks" --bus "$bus" --device "$loop" --file "$card" --log "$work/udisks.log" \
  --removable 1 --connection-bus usb >"$work/udisks.out" 2>&1 &
E2E_PIDS+=($!)
e2e_wait_for 10 grep -q ready "$work/udisks.out" || e2e_fail "the stand-in udisks2 did not start"

old=$(head -c 100000 "$card" | sha256sum)
head -c 100000 "$card" >"$work/karten/kopie.img"
cd "$work/start"
DBUS_SYSTEM_BUS_ADDRESS=$bus e2e_start_gpscard "$binary"
# The loop device is chosen by typing its name into the drive selection,
# where it stands as a card reader, without brackets.
e2e_click "${E2E_DRIVECOMBO[@]}"
sleep 0.3
xdotool key Escape
xdotool type --delay 20 "$loop"
sleep 0.5
e2e_click "${E2E_BUTTON8[@]}"
e2e_answer_dialog "Image anlegen" "$work/karten/kopie"
wait_for_part 'kopie.img'
sleep 0.05
kill_app
part=$(find "$work/karten" -maxdepth 1 -name '.kopie.img.*.part' -printf '%s')
[ "$(head -c 100000 "$work/karten/kopie.img" | sha256sum)" = "$old" ] ||
  e2e_fail "kopie.img is no longer the old image"
[ "$(stat -c %s "$work/karten/kopie.img")" = 100000 ] || e2e_fail "kopie.img changed its size"
echo "   the old kopie.img is unchanged; $(leftovers) temporary file left (${part:-no} bytes of $(stat -c %s "$card"))"
