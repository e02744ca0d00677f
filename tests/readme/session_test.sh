#!/usr/bin/env bash
# The README's command-line session on the demo card, run as written: each
# "$ COMMAND" line is run in a folder that holds the card, and what it prints
# (stdout and stderr) must be the lines that follow it, byte for byte.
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

# The block that follows the line naming the session.
awk '/^A session on the demo card/ { found = 1; next }
     found && /^```$/ { if (inside) exit; inside = 1; next }
     inside { print }' "$readme" >"$work/session"
[ -s "$work/session" ] || { echo "FAIL: no session found in $readme"; exit 1; }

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
