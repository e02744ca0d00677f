#!/usr/bin/env bash
# The map page's tests in Debian's chromium, headless. Skipped (77) where
# chromium, node or playwright-core (tools/setup.sh installs it) is missing.
# Usage: run.sh GPSCARD_CLI MAKE_MAP_CARDS DEMO_CARD
set -euo pipefail
cli=$1 make_cards=$2 demo=$3
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
chromium=${GPSCARD_CHROMIUM:-/usr/lib/chromium/chromium}
skip() { echo "SKIP: $1"; exit 77; }
[ -x "$chromium" ] || skip "no chromium at $chromium (apt-get install chromium)"
command -v node >/dev/null || skip "no node (apt-get install nodejs npm)"
[ -d "$here/node_modules/playwright-core" ] ||
  skip "playwright-core is missing: run tools/setup.sh, or npm ci in tests/browser"

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
"$make_cards" "$work"
node "$here/map_page_test.mjs" "$chromium" "$cli" "$work" "$demo"
