#!/usr/bin/env bash
# Builds the fuzz targets with clang, AddressSanitizer and
# UndefinedBehaviorSanitizer and runs each for SECONDS (default 60), starting
# from its seed corpus and the inputs of earlier findings, copied into a
# working corpus that is thrown away afterwards.
#
#   tests/fuzz/run.sh [SECONDS]
#
# GPSCARD_FUZZ_BUILD_DIR picks another build folder (default build/fuzz);
# GPSCARD_FUZZ_FORK=N runs each target in libFuzzer's fork mode with N jobs,
# going on past a finding so that one run shows them all.
# A finding's input is kept as build/fuzz/findings/<target>-crash-<sha1>;
# add it to tests/fuzz/findings/<target>/ once it is fixed.
set -euo pipefail
GPSCARD_ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
# shellcheck source=../../tools/setup.sh
source "$GPSCARD_ROOT/tools/setup.sh"

seconds=${1:-60}
case $seconds in
  '' | *[!0-9]*) echo "usage: $0 [SECONDS]" >&2; exit 2 ;;
esac
build=${GPSCARD_FUZZ_BUILD_DIR:-$GPSCARD_ROOT/build/fuzz}
fork_args=()
case ${GPSCARD_FUZZ_FORK:-0} in
  0) ;;
  *[!0-9]*) echo "GPSCARD_FUZZ_FORK takes a number of jobs" >&2; exit 2 ;;
  *) fork_args=(-fork="$GPSCARD_FUZZ_FORK" -ignore_crashes=1 -ignore_timeouts=1 -ignore_ooms=1) ;;
esac
targets=(jpeg card_commands geotag rescue_map sidecar_merge recover)

gpscard_install_packages clang libclang-rt-14-dev cmake ninja-build qt6-base-dev \
  libjpeg62-turbo-dev libexiv2-dev
CC=clang CXX=clang++ cmake -S "$GPSCARD_ROOT" -B "$build" -G Ninja \
  -DCMAKE_BUILD_TYPE=RelWithDebInfo -DGPSCARD_BUILD_FUZZ=ON -DGPSCARD_SANITIZE=ON \
  -DGPSCARD_BUILD_TESTS=OFF -DGPSCARD_WERROR=ON >/dev/null
cmake --build "$build" --target gpscard_fuzzers -j "$(nproc)"

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$build/findings"
export QT_QPA_PLATFORM=offscreen
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:allocator_may_return_null=0}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
export LSAN_OPTIONS=${LSAN_OPTIONS:-suppressions=$GPSCARD_ROOT/tests/fuzz/lsan.supp:print_suppressions=0}

failed=()
for target in "${targets[@]}"; do
  corpus=$work/$target
  mkdir -p "$corpus"
  cp "$build/tests/fuzz/seeds/$target/"* "$corpus/"
  if [ -d "$GPSCARD_ROOT/tests/fuzz/findings/$target" ]; then
    cp "$GPSCARD_ROOT/tests/fuzz/findings/$target/"* "$corpus/" 2>/dev/null || true
  fi
  echo "== fuzzing $target for ${seconds}s ($(ls "$corpus" | wc -l) seeds)"
  # A hang is an input that runs for more than 20 s (a picture at the size
  # limit takes a few seconds under the sanitizers); 2 GB of memory for one
  # input is a finding as well.
  found_before=$(find "$build/findings" -name "$target-*" | wc -l)
  if ! "$build/tests/fuzz/gpscard_fuzz_$target" "${fork_args[@]}" -max_total_time="$seconds" -timeout=20 \
      -rss_limit_mb=2048 -print_final_stats=1 \
      -artifact_prefix="$build/findings/$target-" "$corpus" 2>"$work/$target.log"; then
    failed+=("$target")
    tail -n 60 "$work/$target.log"
  elif [ "$(find "$build/findings" -name "$target-*" | wc -l)" -gt "$found_before" ]; then
    # Fork mode goes on past its findings; their inputs tell.
    failed+=("$target")
    grep -E 'ERROR|oom/timeout/crash' "$work/$target.log" | tail -n 20
  else
    grep -E '^(#[0-9]+[[:space:]]+DONE|stat::number_of_executed_units|stat::average_exec_per_sec)' \
      "$work/$target.log" || tail -n 5 "$work/$target.log"
  fi
done

if [ ${#failed[@]} -gt 0 ]; then
  echo "Fuzzing found problems in: ${failed[*]} (inputs in $build/findings)" >&2
  exit 1
fi
echo "Fuzzing found nothing."
