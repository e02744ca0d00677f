#!/usr/bin/env bash
# image --map against a real failing device: nbdkit serves a card whose
# sectors fail as a dying card's do (some on every read, some on the first
# one or two), seen as a block device through nbd-client where the kernel
# has nbd, else as a file through nbdfuse. The rescue is killed with
# SIGKILL at ten random moments and resumed each time; at the end the image
# holds the card's bytes wherever the map says "+", the map says "-" for
# exactly the sectors that always fail, ddrescuelog reads it alike, and the
# damaged entries are listed with exit status 3.
#
#   faulty_device_test.sh GPSCARD_CLI MAKE_DEMO_CARD
#
# Through a file, the kernel reads the device a page (4 KiB) at a time, so
# the failing places are whole pages: what fails is the same either way.
set -euo pipefail
cli=$1
maker=$2
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)

skip() {
  echo "SKIPPED: $*"
  exit 77
}
for tool in nbdkit ddrescuelog python3; do
  command -v "$tool" >/dev/null || skip "$tool is not installed"
done

work=$(mktemp -d "${TMPDIR:-/tmp}/gpscard-rescue.XXXXXX")
mounts=() devices=() servers=()
unmount() {
  # A mount still busy from a process just killed lets go a moment later;
  # a lazy unmount is the last resort, so the folder can always be removed.
  for _ in $(seq 30); do
    fusermount3 -u "$1" 2>/dev/null || fusermount -u "$1" 2>/dev/null ||
      umount "$1" 2>/dev/null || { sleep 0.1; continue; }
    break
  done
  if mountpoint -q "$1"; then
    fusermount3 -uz "$1" 2>/dev/null || umount -l "$1" 2>/dev/null || true
  fi
}
cleanup() {
  for device in "${devices[@]}"; do nbd-client -d "$device" >/dev/null 2>&1 || true; done
  for mounted in "${mounts[@]}"; do unmount "$mounted"; done
  for server in "${servers[@]}"; do
    kill "$server" 2>/dev/null || true
    wait "$server" 2>/dev/null || true
  done
  rm -rf "$work" || echo "note: could not remove $work"
}
trap cleanup EXIT

"$maker" "$work/card.img" >/dev/null
# The failing places, from the card's own table: a page inside picture 3 and
# one inside picture 7 that always fail, the TOC's second page (entries 49
# on) that always fails, a page of picture 10 that fails once and one of
# picture 12 that fails twice.
"$cli" list --json "$work/card.img" >"$work/entries.jsonl"
read -r bad flaky <<<"$(
  python3 <"$work/entries.jsonl" -c '
import json, sys
rows = [json.loads(line) for line in sys.stdin]
def page(n, k):
    first = rows[n - 1]["start_sector"] + 1 + k   # sectors counted from 1
    start = (first - 1) // 8 * 8 + 1
    return list(range(start, start + 8))
bad = page(3, 16) + page(7, 24) + list(range(9, 17))
flaky = ["%d:1" % s for s in page(10, 16)] + ["%d:2" % s for s in page(12, 16)]
print(",".join(map(str, bad)), ",".join(flaky))
')"
export FAULTY_IMAGE="$work/card.img" FAULTY_STATE="$work/state" FAULTY_BAD="${bad//,/ }"
export FAULTY_FLAKY="${flaky//,/ }"
mkdir "$work/state"

# serve NAME: the card $FAULTY_IMAGE as a failing device, its path in $served.
serve() {
  local name=$1 nbd=/dev/nbd${#devices[@]}
  if [ -b "$nbd" ] && command -v nbd-client >/dev/null; then
    nbdkit -U "$work/$name.sock" -f sh "$here/faulty_card.sh" 2>"$work/$name-server.log" &
    servers+=($!)
    for _ in $(seq 50); do [ -S "$work/$name.sock" ] && break; sleep 0.1; done
    nbd-client -unix "$work/$name.sock" "$nbd" -b 512 >/dev/null || skip "nbd-client could not attach $nbd"
    devices+=("$nbd")
    served=$nbd
    echo "failing device: $nbd through nbd-client"
  elif command -v nbdfuse >/dev/null && [ -c /dev/fuse ]; then
    mkdir "$work/$name"
    nbdfuse "$work/$name" --command nbdkit -s sh "$here/faulty_card.sh" \
      </dev/null >"$work/$name-server.log" 2>&1 &
    servers+=($!)
    for _ in $(seq 50); do [ -e "$work/$name/nbd" ] && break; sleep 0.1; done
    [ -e "$work/$name/nbd" ] || skip "nbdfuse could not mount (no FUSE here?)"
    mounts+=("$work/$name")
    served="$work/$name/nbd"
    echo "failing device: $served through nbdfuse (the kernel has no nbd)"
  else
    skip "neither nbd-client with /dev/nbd0 nor nbdfuse with /dev/fuse"
  fi
}
serve mnt
source=$served

rescue() {
  timeout 120 "$cli" image --map "$work/card.map" --retries 2 --no-progress -o "$work/out.img" "$source" "$@"
}

# Ten kills at random moments, each run going on from the map.
kills=0
for i in $(seq 10); do
  rescue >/dev/null 2>"$work/run$i.err" &
  pid=$!
  sleep "$(python3 -c "import random; print(random.uniform(0.02, 0.8))")"
  if kill -9 "$pid" 2>/dev/null; then kills=$((kills + 1)); fi
  wait "$pid" 2>/dev/null || true
  [ -f "$work/card.map" ] || { echo "no map after kill $i"; exit 1; }
  ddrescuelog -t "$work/card.map" >/dev/null || { echo "ddrescuelog can't read the map after kill $i"; cat "$work/card.map"; exit 1; }
done
echo "killed $kills of 10 runs while they ran"
[ "$kills" -ge 5 ] || { echo "the rescue ran too fast to be killed"; exit 1; }

status=0
rescue --json >"$work/lost.jsonl" 2>"$work/final.err" || status=$?
cat "$work/final.err"
[ "$status" -eq 3 ] || { echo "final run: exit status $status, not 3"; exit 1; }
if ls -a "$work" | grep -q '\.part$'; then echo "a temporary map was left behind"; exit 1; fi

python3 - "$work" "$bad" <<'EOF'
import json, sys
work, bad = sys.argv[1], set(int(s) for s in sys.argv[2].split(","))
card = open(work + "/card.img", "rb").read()
image = open(work + "/out.img", "rb").read()
lines = [l.split("#")[0].split() for l in open(work + "/card.map")]
lines = [w for w in lines if w]
blocks = [(int(w[0], 0), int(w[1], 0), w[2]) for w in lines[1:]]  # after the status line
bad_seen = set()
for pos, size, status in blocks:
    if status == "+":
        assert image[pos:pos + size] == card[pos:pos + size], "image differs at %d" % pos
    elif status == "-":
        bad_seen |= set(range(pos // 512 + 1, (pos + size - 1) // 512 + 2))
assert bad_seen == bad, "bad sectors %s, expected %s" % (sorted(bad_seen ^ bad), "")
# What is lost, from the card's own table and the bad sectors.
want_incomplete, want_record_lost = {}, []
for row in (json.loads(line) for line in open(work + "/entries.jsonl")):
    n = row["n"]
    if (n - 1) // 8 + 3 in bad:
        want_record_lost.append(n)
        continue
    start = row["start_sector"] * 512
    end = row["end_sector"] * 512 + row["end_segment_bytes"] - 1
    missing = sum(max(0, min(end, k * 512) - max(start, (k - 1) * 512)) for k in bad)
    if missing:
        want_incomplete[n] = missing
lost = [json.loads(line) for line in open(work + "/lost.jsonl")]
incomplete = {e["n"]: e["missing_bytes"] for e in lost if e["status"] == "incomplete"}
record_lost = [e["n"] for e in lost if e["status"] == "record_lost"]
assert incomplete == want_incomplete, (incomplete, want_incomplete)
assert record_lost == want_record_lost, (record_lost, want_record_lost)
assert 3 in incomplete and 7 in incomplete and record_lost
print("map, image and lost entries agree:", len(bad), "bad sectors,", len(record_lost), "records lost")
EOF

# ddrescuelog reads the same sizes.
finished=$(ddrescuelog -b 512 -l+ "$work/card.map" | wc -l)
badlist=$(ddrescuelog -b 512 -l- "$work/card.map" | wc -l)
[ "$badlist" -eq "$(echo "$bad" | tr ',' '\n' | wc -l)" ] || { echo "ddrescuelog counts $badlist bad sectors"; exit 1; }
ddrescuelog -t "$work/card.map" | grep -q "bad-sector: *$((badlist * 512)) B" \
  || { ddrescuelog -t "$work/card.map"; echo "ddrescuelog's bad-sector size differs"; exit 1; }
rescued=$(grep -o '[0-9]* of [0-9]* bytes rescued' "$work/final.err" | cut -d' ' -f1)
[ "$((finished * 512))" -eq "$rescued" ] \
  || { echo "ddrescuelog counts $((finished * 512)) bytes rescued, the rescue $rescued"; exit 1; }
echo "ddrescuelog: $finished finished and $badlist bad sectors"
# The TOC sector each lost record names is one that ddrescuelog -b512 lists
# as bad: the same numbers, from 0.
ddrescuelog -b 512 -l- "$work/card.map" >"$work/bad.txt"
named=$(python3 -c '
import json, sys
print("\n".join(str(e["toc_sector"]) for e in map(json.loads, open(sys.argv[1]))
                if e["status"] == "record_lost"))' "$work/lost.jsonl")
[ -n "$named" ] || { echo "no lost record names its TOC sector"; exit 1; }
for sector in $named; do
  grep -qx "$sector" "$work/bad.txt" \
    || { echo "TOC sector $sector is not among ddrescuelog's bad sectors: $(tr '\n' ' ' <"$work/bad.txt")"; exit 1; }
done

# extract tells the pictures the rescue did not get whole, or leaves them out.
for skip in "" --skip-incomplete; do
  status=0
  "$cli" extract --map "$work/card.map" $skip -C "$work/pictures$skip" "$work/out.img" \
    >"$work/extracted.txt" 2>"$work/extract.err" || status=$?
  [ "$status" -eq 3 ] || { echo "extract $skip: exit status $status, not 3"; exit 1; }
  grep -q "^gpscard-cli: .*: entry 3: incomplete: 4096 of its" "$work/extract.err" \
    || { cat "$work/extract.err"; echo "extract $skip: entry 3 not told incomplete"; exit 1; }
  written=$(grep -c . "$work/extracted.txt")
  if [ -z "$skip" ]; then all=$written; fi
done
incomplete_pictures=$(grep -c ": incomplete: " "$work/extract.err")
[ "$written" -eq $((all - incomplete_pictures)) ] \
  || { echo "--skip-incomplete wrote $written of $all pictures"; exit 1; }

# A map of another card is refused, and nothing changes.
before=$(sha256sum "$work/out.img" "$work/card.map")
head -c 1048576 "$work/card.img" >"$work/small.img"
if "$cli" image --map "$work/card.map" -o "$work/out.img" "$work/small.img" 2>"$work/refused.err"; then
  echo "a map of another card was taken"; exit 1
fi
[ "$(sha256sum "$work/out.img" "$work/card.map")" = "$before" ] || { echo "the refused run changed files"; exit 1; }
grep -q "belongs to another card" "$work/refused.err"

# The map names the card it was made from, and the resumed runs kept it.
toc_sha=$(dd if="$work/card.img" bs=512 skip=1 count=1 status=none | sha256sum | cut -c1-64)
grep -qx "# Source identity: master-toc-sha256=$toc_sha serial=none" "$work/card.map" \
  || { grep '^#' "$work/card.map"; echo "the map does not name its card"; exit 1; }

# Another card of the same size, behind a failing device of its own: its
# own table and pictures, so the size alone can't tell it. A card with this
# card's table and other pictures; an image of another card beside a map
# that names no card (as ddrescue writes it). Each is refused, status 1,
# with map and image as they were.
python3 - "$work" <<'EOF2'
import sys
work = sys.argv[1]
card = bytearray(open(work + "/card.img", "rb").read())
pictures = bytearray(card)
for i in range(64 * 512, len(pictures)):
    pictures[i] ^= 0x5A
other = bytearray(pictures)
other[512:520] = b"OTHERCRD"
open(work + "/other.img", "wb").write(other)
open(work + "/pictures.img", "wb").write(pictures)
EOF2
FAULTY_IMAGE="$work/other.img" FAULTY_BAD="" FAULTY_FLAKY="" serve other
other_source=$served
grep -v '^# Source identity:' "$work/card.map" >"$work/plain.map"
cp "$work/pictures.img" "$work/pictures-out.img"
cp "$work/other.img" "$work/other-out.img"
while read -r what map image from expect; do
  from=${from/OTHER/$other_source}
  from=${from/CARD/$source}
  before=$(sha256sum "$work/$map" "$work/$image")
  status=0
  timeout 120 "$cli" image --map "$work/$map" --no-progress -o "$work/$image" "$from" \
    >/dev/null 2>"$work/refused.err" || status=$?
  [ "$status" -eq 1 ] || { cat "$work/refused.err"; echo "$what: exit status $status, not 1"; exit 1; }
  [ "$(sha256sum "$work/$map" "$work/$image")" = "$before" ] || { echo "$what: files changed"; exit 1; }
  grep -q "$expect" "$work/refused.err" || { cat "$work/refused.err"; echo "$what: not told"; exit 1; }
  echo "refused, nothing changed: $what: $(cat "$work/refused.err")"
done <<EOF2
another-card card.map out.img OTHER Master-TOC.*differs
another-card-no-identity plain.map out.img OTHER differs.from.the.source's
image-with-other-pictures card.map pictures-out.img CARD differs.from.the.source's
image-of-another-card plain.map other-out.img CARD differs.from.the.source's
EOF2
echo "PASS"
