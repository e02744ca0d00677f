#!/usr/bin/env bash
# The README's command-line sessions on the demo card, run as written and
# in the order a reader pastes them: every block of "$ COMMAND" lines, one
# after the other, in one folder that holds the card at the start. What each
# command prints (stdout and stderr) must be the lines that follow it, byte
# for byte.
# Usage: session_test.sh README.md GPSCARD_CLI_BINARY DEMO_CARD_IMAGE
set -euo pipefail
readme=$(realpath "$1")
cli=$(realpath "$2")
card=$(realpath "$3")

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir "$work/bin" "$work/run"
ln -s "$cli" "$work/bin/gpscard-cli"
cp "$card" "$work/run/demo_card.img"

# The fenced blocks that hold a "$ " line, in the README's order.
awk '/^```/ { if (inside) { if (session) printf "%s", block; inside = 0 }
              else { inside = 1; block = ""; session = 0 }
              next }
     inside { block = block $0 "\n"; if ($0 ~ /^\$ /) session = 1 }' "$readme" >"$work/session"
[ -s "$work/session" ] || { echo "FAIL: no session found in $readme"; exit 1; }
grep -q '^\$ gpscard-cli info demo_card.img$' "$work/session" ||
  { echo "FAIL: the first session is not among the blocks found"; exit 1; }

commands=0
failed=0
check() {
  [ -n "$command" ] || return 0
  (cd "$work/run" && PATH="$work/bin:$PATH" TZ=UTC bash -c "$command" >"$work/got" 2>&1) || true
  if ! cmp -s "$work/expected" "$work/got"; then
    echo "FAIL: \$ $command"
    diff "$work/expected" "$work/got" || true
    failed=1
  fi
  commands=$((commands + 1))
}
command=""
: >"$work/expected"
while IFS= read -r line; do
  if [[ "$line" == '$ '* ]]; then
    check
    command=${line#'$ '}
    : >"$work/expected"
  else
    printf '%s\n' "$line" >>"$work/expected"
  fi
done <"$work/session"
check
echo "$commands commands run"
[ "$commands" -gt 5 ] || { echo "FAIL: only $commands commands in the session"; exit 1; }
exit "$failed"
