#!/usr/bin/env bash
# image --map beside GNU ddrescue on the same failing source: a 256 MiB card
# served by nbdkit (its ddrescue filter fails every read that touches a bad
# place), seen as a file through nbdfuse. Prints the time of each, what each
# rescued, and plain `image` against `image --map` on the healthy card.
# Not a test: figures for docs/PERFORMANCE.md.
#
#   bench/rescue_vs_ddrescue.sh
set -euo pipefail
GPSCARD_ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build="$GPSCARD_ROOT/build/bench"
cmake -S "$GPSCARD_ROOT" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release \
  -DGPSCARD_BUILD_BENCH=ON -DGPSCARD_BUILD_TESTS=OFF >/dev/null
cmake --build "$build" --target gpscard_bench gpscard_cli -j "$(nproc)" >/dev/null
cli="$build/src/cli/gpscard-cli"
for tool in nbdkit nbdfuse ddrescue ddrescuelog python3; do
  command -v "$tool" >/dev/null || { echo "needs $tool"; exit 1; }
done

work=$(mktemp -d "${TMPDIR:-/tmp}/gpscard-rescue-bench.XXXXXX")
mounts=()
cleanup() {
  for m in "${mounts[@]}"; do fusermount3 -u "$m" 2>/dev/null || fusermount -u "$m" 2>/dev/null || true; done
  rm -rf "$work"
}
trap cleanup EXIT
QT_QPA_PLATFORM=offscreen "$build/bench/gpscard_bench" make-inputs "$work" >/dev/null
card="$work/pictures_256m.img"
used=$("$cli" info "$card" | awk '/^used_bytes:/ {print $2}')

# The bad places: a 4 KiB page inside every 16th picture, and one of the TOC.
"$cli" list --json "$card" | python3 -c '
import json, sys
size = int(sys.argv[1])
bad = set()
for i, line in enumerate(sys.stdin):
    row = json.loads(line)
    if i % 16 == 3:
        start = ((row["start_sector"] + 4) * 512) // 4096 * 4096
        bad.add(start)
bad.add(3 * 4096)
print("# current_pos  current_status  current_pass\n0x0     +     1")
pos = 0
for b in sorted(bad):
    if b > pos: print("0x%x 0x%x +" % (pos, b - pos))
    print("0x%x 0x1000 -" % b)
    pos = b + 4096
print("0x%x 0x%x +" % (pos, size - pos))
' "$(stat -c %s "$card")" >"$work/faults.map"
echo "bad places: $(grep -c ' -$' "$work/faults.map") pages of 4 KiB; used part $used bytes"

serve() {  # serve NAME [FILTER ARGS...]: mounts $work/NAME/nbd
  mkdir "$work/$1"
  local name=$1
  shift
  nbdfuse "$work/$name" --command nbdkit -s "$@" </dev/null >/dev/null 2>&1 &
  for _ in $(seq 100); do [ -e "$work/$name/nbd" ] && break; sleep 0.1; done
  mounts+=("$work/$name")
}
serve faulty --filter=ddrescue file "$card" ddrescue-mapfile="$work/faults.map"
serve healthy file "$card"

seconds() { python3 -c 'import time; print(time.monotonic())'; }
timed() {  # timed COMMAND...: prints the seconds it took
  local start end
  start=$(seconds)
  "$@" >/dev/null 2>&1 || true
  end=$(seconds)
  python3 -c "print('%.2f' % ($end - $start))"
}
sync
echo 3 >/proc/sys/vm/drop_caches 2>/dev/null || true
t_ddrescue=$(timed ddrescue -b 512 -s "$used" "$work/faulty/nbd" "$work/dd.img" "$work/dd.map")
t_ours=$(timed "$cli" image --map "$work/ours.map" -o "$work/ours.img" "$work/faulty/nbd")
t_plain=$(timed "$cli" image -o "$work/plain.img" "$work/healthy/nbd")
t_healthy=$(timed "$cli" image --map "$work/healthy.map" -o "$work/healthy.img" "$work/healthy/nbd")

python3 - "$work" "$used" <<'EOF'
import sys
work, used = sys.argv[1], int(sys.argv[2])
def finished(path):
    lines = [l.split("#")[0].split() for l in open(path)]
    lines = [w for w in lines if w][1:]
    done = set()
    for w in lines:
        pos, size = int(w[0], 0), int(w[1], 0)
        if w[2] == "+" and pos < used:
            done |= set(range(pos // 512, (min(pos + size, used) + 511) // 512))
    return done
dd, ours = finished(work + "/dd.map"), finished(work + "/ours.map")
print("sectors of the used part rescued: ddrescue %d, gpscard-cli %d; rescued by ddrescue only: %d"
      % (len(dd), len(ours), len(dd - ours)))
EOF
python3 -c "
d, o, p, h = $t_ddrescue, $t_ours, $t_plain, $t_healthy
print('failing card, used part: ddrescue %.2f s, image --map %.2f s (ratio %.2f, goal <= 1.2)' % (d, o, o / d))
print('healthy card: image %.2f s, image --map %.2f s (ratio %.2f, goal <= 1.1)' % (p, h, h / p))
"
