#!/usr/bin/env bash
# import when the world fails it: killed with SIGKILL at random moments, a
# library that fills up, one that is read only, a backup whose device
# fails its writes (nbdkit's error filter through nbdfuse), and two imports
# at once. Each fault is followed by a re-run; after it every picture of the
# card is in the library (and the backup) exactly once, every catalogued
# file equals the card's bytes, and the catalog passes integrity_check
# (check_library.py).
#
#   import_faults_test.sh GPSCARD_CLI MAKE_KILL_CARD MAKE_DEMO_CARD
set -euo pipefail
cli=$1
kill_card=$2
demo_card=$3
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
check="python3 $here/check_library.py"

skip() {
  echo "SKIPPED: $*"
  exit 77
}
command -v python3 >/dev/null || skip "python3 is not installed"

work=$(mktemp -d "${TMPDIR:-/tmp}/gpscard-import.XXXXXX")
mounts=() loops=() server=""
cleanup() {
  local m
  set +e
  for m in "${mounts[@]}"; do
    for _ in $(seq 30); do umount "$m" 2>/dev/null && break; sleep 0.1; done
    mountpoint -q "$m" && umount -l "$m" 2>/dev/null
  done
  if [ -n "$server" ]; then
    for _ in $(seq 30); do fusermount3 -u "$work/nbd" 2>/dev/null && break; sleep 0.1; done
    kill "$server" 2>/dev/null || true
    wait "$server" 2>/dev/null || true
  fi
  rm -rf "$work" || echo "note: could not remove $work"
}
trap cleanup EXIT

"$kill_card" "$work/card.img" 600 >/dev/null
"$kill_card" "$work/big.img" 2000 >/dev/null
"$demo_card" "$work/demo.img" >/dev/null
"$cli" extract -C "$work/ref" --name '{n}.jpg' "$work/card.img" >/dev/null
"$cli" extract -C "$work/demo_ref" --name '{n}.jpg' "$work/demo.img" >/dev/null
card_label="KILL=$work/ref"
"$cli" extract -C "$work/big_ref" --name '{n}.jpg' "$work/big.img" >/dev/null
demo_label="$("$cli" info --json "$work/demo.img" | python3 -c 'import json,sys; print(json.load(sys.stdin)["label"])')=$work/demo_ref"

# --- SIGKILL at random moments, each run going on from the last --------------
big_label="KILL=$work/big_ref"
catalogued() {
  python3 -c 'import sqlite3, sys
db = sqlite3.connect("file:%s?mode=ro" % sys.argv[1], uri=True)
print(db.execute("SELECT count(*) FROM pictures").fetchone()[0])' \
    "$work/lib/.gpscard/catalog.sqlite" 2>/dev/null || echo 0
}
# Only kills while pictures are still to come count.
kills=0 runs=0
while [ "$kills" -lt 22 ] && [ "$runs" -lt 60 ] && [ "$(catalogued)" -lt 2000 ]; do
  runs=$((runs + 1))
  "$cli" import -C "$work/lib" --also "$work/backup" "$work/big.img" >/dev/null 2>"$work/kill.err" &
  pid=$!
  sleep "$(python3 -c "import random; print(random.uniform(0.02, 0.15))")"
  if kill -9 "$pid" 2>/dev/null; then kills=$((kills + 1)); fi
  wait "$pid" 2>/dev/null || true
done
echo "killed $kills of $runs imports while they ran"
[ "$kills" -ge 20 ] || { echo "the import ran too fast to be killed 20 times"; exit 1; }
$check "$work/lib" --backup "$work/backup" --some "$big_label"
"$cli" import -C "$work/lib" --also "$work/backup" "$work/big.img" >/dev/null 2>"$work/final.err"
tail -1 "$work/final.err"
$check "$work/lib" --backup "$work/backup" "$big_label"
grep -q " 0 imported, 0 restored, 2000 imported before" <("$cli" import -C "$work/lib" --also "$work/backup" "$work/big.img" 2>&1 >/dev/null) \
  || { echo "a further run found something to do"; exit 1; }

# --- a library that fills up, then is read only, then has room -------------
if mkdir "$work/small" && mount -t tmpfs -o size=12m tmpfs "$work/small" 2>/dev/null; then
  mounts+=("$work/small")
  status=0
  "$cli" import -C "$work/small/lib" "$work/card.img" >/dev/null 2>"$work/full.err" || status=$?
  [ "$status" -eq 1 ] || { cat "$work/full.err"; echo "full disk: status $status, not 1"; exit 1; }
  grep -q "the import stopped, what was marked imported is whole" "$work/full.err" \
    || { cat "$work/full.err"; exit 1; }
  $check "$work/small/lib" --some "$card_label"
  before=$(cd "$work/small" && find . -type f | sort | xargs sha256sum)
  mount -o remount,ro "$work/small"
  status=0
  "$cli" import -C "$work/small/lib" "$work/card.img" >"$work/ro.out" 2>"$work/ro.err" || status=$?
  [ "$status" -eq 1 ] || { cat "$work/ro.err"; echo "read-only library: status $status, not 1"; exit 1; }
  [ ! -s "$work/ro.out" ] || { echo "a read-only library was written to"; exit 1; }
  grep -q "Read-only file system" "$work/ro.err" || { cat "$work/ro.err"; exit 1; }
  [ "$(cd "$work/small" && find . -type f | sort | xargs sha256sum)" = "$before" ] \
    || { echo "the read-only run changed the library"; exit 1; }
  mount -o remount,rw,size=200m "$work/small"
  "$cli" import -C "$work/small/lib" "$work/card.img" >/dev/null 2>"$work/room.err"
  $check "$work/small/lib" "$card_label"
  echo "full library: $(tail -1 "$work/full.err")"
  echo "read-only library: $(tail -1 "$work/ro.err")"
  echo "full and read-only library: nothing half marked, whole after the re-run"
else
  echo "no tmpfs can be mounted here: the full and read-only library are not tried"
fi

# --- a backup whose device fails its writes --------------------------------
if command -v nbdkit >/dev/null && command -v nbdfuse >/dev/null && [ -c /dev/fuse ] &&
  command -v mkfs.ext4 >/dev/null; then
  mkdir "$work/nbd" "$work/failing"
  nbdfuse "$work/nbd" --command nbdkit -s --filter=error memory 160M \
    error-pwrite=EIO error-pwrite-rate=100% error-pwrite-file="$work/trigger" \
    </dev/null >"$work/server.log" 2>&1 &
  server=$!
  for _ in $(seq 50); do [ -e "$work/nbd/nbd" ] && break; sleep 0.1; done
  [ -e "$work/nbd/nbd" ] || skip "nbdfuse could not mount (no FUSE here?)"
  mkfs.ext4 -q -O ^has_journal "$work/nbd/nbd"
  mount -o loop,errors=continue "$work/nbd/nbd" "$work/failing" || skip "no loop mount here"
  mounts=("$work/failing" "${mounts[@]}")
  "$cli" import -C "$work/witherr" --also "$work/failing" "$work/card.img" >/dev/null 2>"$work/first.err" &
  pid=$!
  sleep 0.5
  touch "$work/trigger"
  status=0
  wait "$pid" || status=$?
  [ "$status" -eq 1 ] || { cat "$work/first.err"; echo "failing writes: status $status, not 1"; exit 1; }
  grep -q "cannot write $work/failing/" "$work/first.err" || { cat "$work/first.err"; exit 1; }
  $check "$work/witherr" --backup "$work/failing" --some "$card_label"
  rm "$work/trigger"
  # The failed pages leave the cache; what the file system kept is read anew.
  umount "$work/failing" && mount -o loop,errors=continue "$work/nbd/nbd" "$work/failing"
  "$cli" import -C "$work/witherr" --also "$work/failing" "$work/card.img" >/dev/null 2>"$work/again.err"
  $check "$work/witherr" --backup "$work/failing" "$card_label"
  echo "failing backup device: $(tail -1 "$work/first.err")"
  echo "failing backup device: whole after the re-run"
else
  echo "nbdkit, nbdfuse, FUSE or mkfs.ext4 missing: the failing device is not tried"
fi

# --- two imports at once: the same card twice, and two cards ---------------
for pair in same two; do
  lib="$work/at_once_$pair"
  second="$work/card.img"
  [ "$pair" = two ] && second="$work/demo.img"
  "$cli" import -C "$lib" "$work/card.img" >"$work/$pair.1.out" 2>"$work/$pair.1.err" &
  first=$!
  "$cli" import -C "$lib" "$second" >"$work/$pair.2.out" 2>"$work/$pair.2.err" &
  other=$!
  s1=0 s2=0
  wait "$first" || s1=$?
  wait "$other" || s2=$?
  [ "$s1" -eq 0 ] && [ "$s2" -eq 0 ] || { cat "$work/$pair".*.err; echo "at once ($pair): status $s1 and $s2"; exit 1; }
  if grep -qi "locked\|busy" "$work/$pair".*.err; then cat "$work/$pair".*.err; exit 1; fi
  if [ "$pair" = same ]; then
    $check "$lib" "$card_label"
    [ "$(cat "$work/same.1.out" "$work/same.2.out" | wc -l)" -eq 600 ] \
      || { echo "the two runs wrote $(cat "$work"/same.*.out | wc -l) files"; exit 1; }
  else
    $check "$lib" "$card_label" "$demo_label"
  fi
done
echo "two imports at once: took turns, nothing twice, nothing lost"
echo PASS
