#!/usr/bin/env bash
# image --map beside GNU ddrescue on the same failing source: a 256 MiB card
# served by nbdkit (its ddrescue filter fails every read that touches a bad
# place), seen as a file through nbdfuse. Prints the time of each, what each
# rescued, when each had every readable sector of every picture, and plain
# `image` against `image --map` on the healthy card (medians of runs by
# turns); then both over the whole of a device four times the card's size,
# the card at its start and nothing written after it. Not a test: figures
# for docs/PERFORMANCE.md.
#
# When a tool had the pictures is told by the device, not by the tool: each
# tool reads its own mount, whose nbdkit logs every read with its time (the
# log filter, in front of the ddrescue filter), so that neither tool's reads
# come from the page cache the other filled. The time is that of the
# successful read that brought the last readable picture sector not brought
# before, counted from the tool's start. The kernel's read-ahead may bring a
# sector a little before the tool asks for it, for either tool alike.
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
"$cli" list --json "$card" >"$work/pictures.jsonl"

# The bad places: a 4 KiB page inside every 16th picture, and one of the TOC.
# faults SIZE: a ddrescue mapfile of a device of SIZE bytes with them.
faults() {
  python3 -c '
import json, sys
size = int(sys.argv[1])
bad = set()
for i, line in enumerate(open(sys.argv[2])):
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
' "$1" "$work/pictures.jsonl"
}
faults "$(stat -c %s "$card")" >"$work/faults.map"
# The same card at the start of a device four times its size, the rest
# never written (a hole), as a card whose pictures fill a part of it.
cp --sparse=always "$card" "$work/large.img"
truncate -s "$(($(stat -c %s "$card") * 4))" "$work/large.img"
faults "$(stat -c %s "$work/large.img")" >"$work/faults-large.map"
echo "bad places: $(grep -c ' -$' "$work/faults.map") pages of 4 KiB; used part $used bytes"

serve() {  # serve NAME [FILTER ARGS...]: mounts $work/NAME/nbd
  mkdir "$work/$1"
  local name=$1
  shift
  # The log's times in UTC, as they are read below.
  TZ=UTC nbdfuse "$work/$name" --command nbdkit -s "$@" </dev/null >/dev/null 2>&1 &
  for _ in $(seq 100); do [ -e "$work/$name/nbd" ] && break; sleep 0.1; done
  mounts+=("$work/$name")
}
for tool in dd ours; do
  serve "faulty-$tool" --filter=log --filter=ddrescue file "$card" \
    logfile="$work/reads-$tool.log" ddrescue-mapfile="$work/faults.map"
  serve "large-$tool" --filter=log --filter=ddrescue file "$work/large.img" \
    logfile="$work/reads-large-$tool.log" ddrescue-mapfile="$work/faults-large.map"
done
serve healthy file "$card"

seconds() { python3 -c 'import time; print(time.time())'; }
timed() {  # timed COMMAND...: prints the seconds it took
  local start end
  start=$(seconds)
  "$@" >/dev/null 2>&1 || true
  end=$(seconds)
  python3 -c "print('%.2f' % ($end - $start))"
}
sync
echo 3 >/proc/sys/vm/drop_caches 2>/dev/null || true
started_dd=$(seconds)
t_ddrescue=$(timed ddrescue -b 512 -s "$used" "$work/faulty-dd/nbd" "$work/dd.img" "$work/dd.map")
started_ours=$(seconds)
t_ours=$(timed "$cli" image --map "$work/ours.map" -o "$work/ours.img" "$work/faulty-ours/nbd")
# The whole of the larger device: ddrescue as a user of it runs it, and
# image --map --whole-device.
started_large_dd=$(seconds)
t_large_dd=$(timed ddrescue -b 512 "$work/large-dd/nbd" "$work/large-dd.img" "$work/large-dd.map")
started_large_ours=$(seconds)
t_large_ours=$(timed "$cli" image --map "$work/large-ours.map" --whole-device \
  -o "$work/large-ours.img" "$work/large-ours/nbd")
# Plain and --map by turns, so that the host's load weighs on both alike.
t_plain=()
t_healthy=()
for _ in 1 2 3 4 5; do
  rm -f "$work/plain.img" "$work/healthy.img" "$work/healthy.map"
  t_plain+=("$(timed "$cli" image -o "$work/plain.img" "$work/healthy/nbd")")
  rm -f "$work/plain.img"
  t_healthy+=("$(timed "$cli" image --map "$work/healthy.map" -o "$work/healthy.img" "$work/healthy/nbd")")
done

python3 - "$work" "$used" "$started_dd" "$started_ours" "$started_large_dd" "$started_large_ours" <<'EOF'
import datetime, json, re, sys
work, used = sys.argv[1], int(sys.argv[2])
started = {"dd": float(sys.argv[3]), "ours": float(sys.argv[4]),
           "large-dd": float(sys.argv[5]), "large-ours": float(sys.argv[6])}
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

# The readable sectors of the pictures: theirs, less the bad places.
sectors = (used + 511) // 512
wanted = bytearray(sectors)
for row in map(json.loads, open(work + "/pictures.jsonl")):
    first, last = row["start_sector"], min(row["end_sector"], sectors - 1)
    if first <= last:
        wanted[first:last + 1] = b"\1" * (last - first + 1)
for w in (l.split("#")[0].split() for l in open(work + "/faults.map")):
    if len(w) == 3 and w[2] == "-":
        a = int(w[0], 0) // 512
        b = min((int(w[0], 0) + int(w[1], 0) + 511) // 512, sectors)
        if a < b:
            wanted[a:b] = bytes(b - a)
readable = wanted.count(1)
line_re = re.compile(r"^(\S+ \S+) connection=(\d+) (\.\.\.)?Read id=(\d+) (.*)$")

def pictures_read(tool):
    """Seconds from the tool's start to the successful read that brought the
    last readable picture sector; None when some never came."""
    left, asked, missing = bytearray(wanted), {}, readable
    for line in open("%s/reads-%s.log" % (work, tool)):
        m = line_re.match(line)
        if not m:
            continue
        key = (m.group(2), m.group(4))
        if not m.group(3):  # the request: where, how much
            fields = dict(kv.split("=", 1) for kv in m.group(5).split() if "=" in kv)
            asked[key] = (int(fields["offset"], 0), int(fields["count"], 0))
            continue
        if key not in asked:
            continue
        pos, count = asked.pop(key)
        if not m.group(5).startswith("return=0"):
            continue
        a, b = pos // 512, min((pos + count) // 512, sectors)
        new = left[a:b].count(1) if a < b else 0
        if new == 0:
            continue
        left[a:b] = bytes(b - a)
        missing -= new
        if missing == 0:
            when = datetime.datetime.strptime(m.group(1), "%Y-%m-%d %H:%M:%S.%f")
            return when.replace(tzinfo=datetime.timezone.utc).timestamp() - started[tool]
    return None

show = lambda t: "never" if t is None else "%.2f s" % t
print("every readable picture sector (%d) read from the device: ddrescue after %s, "
      "image --map after %s" % (readable, show(pictures_read("dd")), show(pictures_read("ours"))))
print("the same on a device four times the card's size, the whole of it: ddrescue after %s, "
      "image --map --whole-device after %s"
      % (show(pictures_read("large-dd")), show(pictures_read("large-ours"))))
large_dd, large_ours = finished(work + "/large-dd.map"), finished(work + "/large-ours.map")
print("  sectors of the used part rescued there: ddrescue %d, gpscard-cli %d; by ddrescue only: %d"
      % (len(large_dd), len(large_ours), len(large_dd - large_ours)))
EOF
python3 -c "
import statistics
d, o = $t_ddrescue, $t_ours
p, h = [$(IFS=,; echo "${t_plain[*]}")], [$(IFS=,; echo "${t_healthy[*]}")]
print('failing card, used part: ddrescue %.2f s, image --map %.2f s (ratio %.2f, goal <= 1.2)' % (d, o, o / d))
print('failing card, whole device of four times its size: ddrescue %.2f s, image --map --whole-device %.2f s'
      % ($t_large_dd, $t_large_ours))
mp, mh = statistics.median(p), statistics.median(h)
print('healthy card, medians of %d runs each: image %.2f s, image --map %.2f s (ratio %.2f, goal <= 1.1)'
      % (len(p), mp, mh, mh / mp))
"
echo "load average: $(cut -d' ' -f1-3 /proc/loadavg)"
