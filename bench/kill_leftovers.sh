#!/usr/bin/env bash
# How often a SIGKILL during `extract --force` over pictures extracted
# before leaves a short-lived `.NAME.XXXXXX.part` beside them (a whole copy
# of the new picture; see the README): KILLS runs, each killed at a random
# moment within the time a whole run takes, counted over the kills that
# fell while the program ran.
#
#   bench/kill_leftovers.sh GPSCARD_CLI CARD.img [KILLS]
#
# Run it against a release build on the file system the README speaks of.
set -euo pipefail
cli=$1
card=$2
kills=${3:-200}
work=$(mktemp -d "${TMPDIR:-/tmp}/gpscard-kills.XXXXXX")
trap 'rm -rf "$work"' EXIT

"$cli" extract --force -C "$work/out" "$card" >/dev/null 2>&1 || true
start=$(date +%s%N)
"$cli" extract --force -C "$work/out" "$card" >/dev/null 2>&1 || true
run_ns=$(($(date +%s%N) - start))
pictures=$(find "$work/out" -name '*.jpg' | wc -l)

left=0 landed=0
for _ in $(seq "$kills"); do
  "$cli" extract --force -C "$work/out" "$card" >/dev/null 2>&1 &
  pid=$!
  ms=$(((RANDOM * 32768 + RANDOM) % (run_ns / 1000000 + 1)))
  sleep "$((ms / 1000)).$(printf %03d $((ms % 1000)))"
  if kill -9 "$pid" 2>/dev/null; then landed=$((landed + 1)); fi
  wait "$pid" 2>/dev/null || true
  found=$(find "$work/out" -name '.*.part' | wc -l)
  left=$((left + found))
  find "$work/out" -name '.*.part' -delete
done
fs=$(stat -f -c %T "$work")
echo "extract --force, $pictures pictures, a run $((run_ns / 1000000)) ms on $fs:" \
  "$left .part left in $landed kills that fell while it ran ($kills runs)"
