#!/usr/bin/env bash
# watch, against the real udisks2 daemon where one can run here (as root,
# with udisksd and udevd installed: a bus of the test's own stands in for
# the system bus, cards come as loop devices through udisksctl loop-setup),
# else against the project's stand-in service (tests/fake_udisks) on such a
# bus. The test says which ran. A card that comes is imported whole; the
# same card again imports nothing; SIGTERM in the middle of a card ends the
# watch between two pictures (status 143) with the catalog consistent, and
# an import afterwards completes the library.
#
#   watch_test.sh GPSCARD_CLI FAKE_UDISKS MAKE_DEMO_CARD MAKE_KILL_CARD
set -euo pipefail
cli=$1
fake=$2
demo_card=$3
kill_card=$4
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
check="python3 $here/check_library.py"

skip() {
  echo "SKIPPED: $*"
  exit 77
}
command -v dbus-daemon >/dev/null || skip "dbus-daemon is not installed"

work=$(mktemp -d "${TMPDIR:-/tmp}/gpscard-watch.XXXXXX")
bus_pid="" udevd_pid="" udisksd_pid="" fake_pid="" watch_pid="" loops=()
cleanup() {
  local loop
  set +e
  [ -n "$watch_pid" ] && kill "$watch_pid" 2>/dev/null
  for loop in "${loops[@]}"; do
    udisksctl loop-delete -b "$loop" --no-user-interaction >/dev/null 2>&1 || losetup -d "$loop" 2>/dev/null
  done
  for pid in $fake_pid $udisksd_pid $udevd_pid $bus_pid; do kill "$pid" 2>/dev/null; done
  wait 2>/dev/null
  rm -rf "$work" || echo "note: could not remove $work"
}
trap cleanup EXIT

# Loop devices are the machine's: other programs' cards may come and go
# meanwhile, and the watch imports them too. Ours get labels of their own
# (the Master-TOC's first 16 bytes, in sector 2).
relabel() {
  python3 -c 'import sys; f = open(sys.argv[1], "r+b"); f.seek(512); f.write(sys.argv[2].encode().ljust(16, b"\0"))' "$1" "$2"
}
one="ONE$$" two="TWO$$"
"$demo_card" "$work/demo.img" >/dev/null
"$kill_card" "$work/many.img" 400 >/dev/null
relabel "$work/demo.img" "$one"
relabel "$work/many.img" "$two"
"$cli" extract -C "$work/demo_ref" --name '{n}.jpg' "$work/demo.img" >/dev/null
"$cli" extract -C "$work/many_ref" --name '{n}.jpg' "$work/many.img" >/dev/null
demo_label="$one=$work/demo_ref"
many_label="$two=$work/many_ref"

# A bus that plays the system bus, open to the test's own programs.
cat >"$work/bus.conf" <<CONF
<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <type>system</type>
  <listen>unix:path=$work/bus.sock</listen>
  <auth>EXTERNAL</auth>
  <policy context="default">
    <allow user="*"/> <allow own="*"/>
    <allow send_type="method_call"/> <allow send_type="signal"/>
    <allow send_type="method_return"/> <allow send_type="error"/>
    <allow receive_type="method_call"/> <allow receive_type="signal"/>
    <allow receive_type="method_return"/> <allow receive_type="error"/>
  </policy>
</busconfig>
CONF
bus_pid=$(dbus-daemon --config-file="$work/bus.conf" --fork --print-pid)
export DBUS_SYSTEM_BUS_ADDRESS="unix:path=$work/bus.sock"
# No desktop: the notification is left out, and nothing fails for it.
export DBUS_SESSION_BUS_ADDRESS="unix:path=$work/no-session-bus"

udisks_answers() {
  dbus-send --system --print-reply --dest=org.freedesktop.UDisks2 /org/freedesktop/UDisks2 \
    org.freedesktop.DBus.ObjectManager.GetManagedObjects >/dev/null 2>&1
}
mode=fake
# GPSCARD_WATCH_FAKE=1 takes the stand-in even where the daemon could run.
if [ -z "${GPSCARD_WATCH_FAKE:-}" ] && [ "$(id -u)" -eq 0 ] && [ -x /usr/libexec/udisks2/udisksd ] && [ -x /lib/systemd/systemd-udevd ] &&
  command -v udisksctl >/dev/null && [ -e /dev/loop-control ]; then
  # udisks2 learns of block devices from udev; its daemon is started only
  # when none runs.
  if ! pgrep -x systemd-udevd >/dev/null; then
    /lib/systemd/systemd-udevd >"$work/udevd.log" 2>&1 &
    udevd_pid=$!
    sleep 0.5
    udevadm trigger --action=add --subsystem-match=block
    udevadm settle -t 10 || true
  fi
  /usr/libexec/udisks2/udisksd >"$work/udisksd.log" 2>&1 &
  udisksd_pid=$!
  for _ in $(seq 50); do udisks_answers && break; sleep 0.1; done
  if udisks_answers; then mode=real; else
    echo "udisksd did not come up:"; cat "$work/udisksd.log"
    kill $udisksd_pid $udevd_pid 2>/dev/null || true
    udisksd_pid="" udevd_pid=""
  fi
fi
if [ "$mode" = real ]; then
  echo "watch against the real udisks2 daemon ($(/usr/libexec/udisks2/udisksd --version 2>/dev/null || echo udisksd)); cards as loop devices through udisksctl loop-setup"
else
  echo "watch against the stand-in udisks2 service (tests/fake_udisks) on a bus of its own"
fi

# A card comes: a loop device, or the stand-in announcing it.
insert() {
  if [ "$mode" = real ]; then
    local out
    out=$(udisksctl loop-setup -f "$1" -r --no-user-interaction)
    loops+=("$(echo "$out" | grep -o '/dev/loop[0-9]*')")
  else
    if [ -n "$fake_pid" ]; then
      kill "$fake_pid"
      wait "$fake_pid" 2>/dev/null || true
    fi
    "$fake" --bus "$DBUS_SYSTEM_BUS_ADDRESS" --device "$1" --file "$1" --log "$work/fake.log" \
      --announce-after 300 >"$work/fake.out" &
    fake_pid=$!
  fi
}
# Waits for the watch's line about the card labelled $1 to come $2 times.
# Other cards on the machine's loop devices may keep the watch busy first.
wait_for_card() {
  for _ in $(seq 2400); do
    [ "$(grep -c "card $1: " "$work/watch.err")" -ge "$2" ] && return 0
    sleep 0.1
  done
  cat "$work/watch.err"; echo "the watch told no import of card $1"; exit 1
}

"$cli" watch -C "$work/lib" >"$work/watch.out" 2>"$work/watch.err" &
watch_pid=$!
sleep 1
insert "$work/demo.img"
wait_for_card "$one" 1
grep "card $one: " "$work/watch.err"
# The watch may be writing another card of the machine's by now (the same
# pictures under another label take name_2.jpg): the files of its batch not
# yet marked are checked once the watch has ended.
$check "$work/lib" --busy "$demo_label"
insert "$work/demo.img"
wait_for_card "$one" 2
grep -q "card $one: 0 imported, 0 restored, 58 imported before" "$work/watch.err" \
  || { cat "$work/watch.err"; echo "the card put in again was imported again"; exit 1; }

# SIGTERM while a card is being imported: once the catalog holds 20 of its
# pictures.
catalogued() {
  python3 -c 'import sqlite3, sys
db = sqlite3.connect("file:%s?mode=ro" % sys.argv[1], uri=True)
print(db.execute("SELECT count(*) FROM pictures p JOIN cards c ON c.id = p.card_id WHERE c.label = ?", (sys.argv[2],)).fetchone()[0])' \
    "$work/lib/.gpscard/catalog.sqlite" "$1" 2>/dev/null || echo 0
}
insert "$work/many.img"
for _ in $(seq 2000); do [ "$(catalogued "$two")" -ge 20 ] && break; sleep 0.05; done
kill -TERM "$watch_pid"
status=0
wait "$watch_pid" || status=$?
watch_pid=""
[ "$status" -eq 143 ] || { cat "$work/watch.err"; echo "SIGTERM: status $status, not 143"; exit 1; }
grep "card $two: " "$work/watch.err" || { cat "$work/watch.err"; echo "no line for the card"; exit 1; }
$check "$work/lib" --some "$demo_label" "$many_label"
"$cli" import -C "$work/lib" "$work/many.img" >/dev/null 2>"$work/after.err"
$check "$work/lib" "$demo_label" "$many_label"
echo PASS
