#!/usr/bin/env bash
# recover beside the carvers Debian packages (PhotoRec from testdisk,
# foremost, scalpel) on the same damaged cards: a 1 GiB card of 800 photos
# with its TOC sectors zeroed, the demo card with three TOC sectors
# unreadable (zeros in the image; recover also gets the rescue's map), and
# a card whose count was lowered before newer, larger pictures were written
# over older ones. For each tool: the pictures it got back byte for byte
# (recall), the files it wrote that are a whole picture of the card
# (precision), the pictures it named as extract names them on the whole card
# and placed (positioned: recover's JSON line gives the record's position),
# and its time; beside them the floor: reading the used part with dd plus
# writing the pictures' files with cp. Not a test: figures for
# docs/PERFORMANCE.md.
#
#   bench/recover_vs_carvers.sh
set -euo pipefail
GPSCARD_ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build="$GPSCARD_ROOT/build/bench"
cmake -S "$GPSCARD_ROOT" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release \
  -DGPSCARD_BUILD_BENCH=ON -DGPSCARD_BUILD_TESTS=OFF >/dev/null
cmake --build "$build" --target gpscard_bench gpscard_cli gpscard_demo_card_image \
  -j "$(nproc)" >/dev/null
cli="$build/src/cli/gpscard-cli"
cards="$GPSCARD_ROOT/bench/recover_cards.py"
# shellcheck source=../tools/setup.sh
source "$GPSCARD_ROOT/tools/setup.sh"
gpscard_install_packages "${GPSCARD_BENCH_PACKAGES[@]}"
for tool in photorec foremost scalpel python3 dd; do
  command -v "$tool" >/dev/null || { echo "needs $tool (tools/setup.sh installs it)"; exit 1; }
done

work=$(mktemp -d "${TMPDIR:-/tmp}/gpscard-recover-bench.XXXXXX")
trap 'rm -rf "$work"' EXIT
export QT_QPA_PLATFORM=offscreen XDG_RUNTIME_DIR="$work/runtime"
mkdir -m 700 "$XDG_RUNTIME_DIR"
"$build/bench/gpscard_bench" make-inputs "$work/inputs" >/dev/null

# Photos as the bench makes them: eight baseline, six progressive.
"$cli" extract -C "$work/bases/b" --range 1-8 "$work/inputs/photos_1g.img" >/dev/null
"$cli" extract -C "$work/bases/p" "$work/inputs/photos_progressive.img" >/dev/null
mkdir -p "$work/bases/all"
for f in "$work"/bases/b/*.jpg; do cp "$f" "$work/bases/all/b_$(basename "$f")"; done
for f in "$work"/bases/p/*.jpg; do cp "$f" "$work/bases/all/p_$(basename "$f")"; done
demo="$build/demo/demo_card.img"
"$cli" list --json "$demo" >"$work/demo.jsonl"
"$cli" extract -C "$work/demo_extracted" "$demo" >/dev/null
python3 "$cards" make "$work/bases/all" "$demo" "$work/demo.jsonl" "$work/demo_extracted" \
  "$work/cards"

scalpel_conf="$work/scalpel.conf"
printf 'jpg\ty\t20000000\t\\xff\\xd8\\xff\t\\xff\\xd9\n' >"$scalpel_conf"

now() { date +%s.%N; }
seconds() { python3 -c "print('%.2f' % ($2 - $1))"; }

run_case() {
  local name=$1 image="$work/cards/$1.img" truth="$work/cards/$1.truth.json"
  local used
  used=$(python3 -c "import json,sys; print(json.load(open(sys.argv[1]))['used_bytes'])" "$truth")
  local map_args=()
  [ -f "$work/cards/$name.map" ] && map_args=(--map "$work/cards/$name.map")
  local out="$work/out/$name"
  rm -rf "$out"
  mkdir -p "$out"
  cat "$image" >/dev/null

  local t0 t1
  t0=$(now)
  dd if="$image" of=/dev/null bs=1M count=$(((used + 1048575) / 1048576)) status=none
  cp -r "$work/cards/$name.pictures" "$out/floor"
  sync -f "$out"
  t1=$(now)
  echo "| $name | floor: dd + cp | | | | $(seconds "$t0" "$t1") s |"

  t0=$(now)
  "$cli" recover -C "$out/recover" --json "${map_args[@]}" "$image" >"$out/recover.jsonl" \
    2>"$out/recover.err" || true
  sync -f "$out"
  t1=$(now)
  report recover "$(seconds "$t0" "$t1")" "$out/recover" "$out/recover.jsonl"

  mkdir -p "$out/photorec"
  t0=$(now)
  (cd "$out/photorec" && photorec /log /d "$out/photorec/f" /cmd "$image" \
    partition_none,fileopt,everything,disable,jpg,enable,search >/dev/null 2>&1) || true
  sync -f "$out"
  t1=$(now)
  report "photorec" "$(seconds "$t0" "$t1")" "$out/photorec"

  t0=$(now)
  foremost -Q -t jpg -i "$image" -o "$out/foremost" >/dev/null 2>&1 || true
  sync -f "$out"
  t1=$(now)
  report "foremost" "$(seconds "$t0" "$t1")" "$out/foremost"

  t0=$(now)
  scalpel -c "$scalpel_conf" -o "$out/scalpel" "$image" >/dev/null 2>&1 || true
  sync -f "$out"
  t1=$(now)
  report "scalpel" "$(seconds "$t0" "$t1")" "$out/scalpel"
  rm -rf "$out"
}

# One table row: recall, precision, named, positioned, time.
report() {
  local tool=$1 time=$2 dir=$3 jsonl=${4:-}
  python3 - "$truth" "$dir" "$jsonl" "$name" "$tool" "$time" "$cards" <<'PY'
import json, subprocess, sys
truth, folder, jsonl, name, tool, time, cards = sys.argv[1:8]
args = [sys.executable, cards, "score", truth, folder] + ([jsonl] if jsonl else [])
s = json.loads(subprocess.check_output(args))
def pct(a, b, none): return "%d/%d (%.0f %%)" % (a, b, 100.0 * a / b) if b else none
print("| %s | %s | %s | %s | %s, %s | %s s |" % (
    name, tool, pct(s["recovered"], s["pictures"], "-"),
    pct(s["whole_outputs"], s["outputs"], "no files"),
    pct(s["named"], s["with_record"], "no record survives"),
    pct(s["positioned"], s["with_record"], "-"), time))
PY
}

echo "cores: $(nproc); $(photorec /version 2>/dev/null | grep -m1 -i photorec || true)"
echo "| card | tool | recall | precision | named, positioned | time |"
echo "|---|---|---|---|---|---|"
for case in photos_1g demo_three_toc lowered_count; do run_case "$case"; done
