#!/usr/bin/env bash
# What a desktop reads of gpscard, as its own tools judge it: the menu entry
# (desktop-file-validate, not even a hint), the AppStream metainfo
# (appstreamcli validate), and both manual pages with their EXAMPLES.
#
#   desktop_files_test.sh SOURCE_DIR CLI_MAN_PAGE
set -euo pipefail
source_dir=$1
cli_man=$2
for tool in desktop-file-validate appstreamcli man; do
  command -v "$tool" >/dev/null || { echo "SKIPPED: $tool is not installed"; exit 77; }
done
failures=0
fail() {
  echo "$*"
  failures=$((failures + 1))
}

said=$(desktop-file-validate "$source_dir/data/gpscard.desktop" 2>&1) || fail "desktop-file-validate failed"
[ -z "$said" ] || fail "desktop-file-validate: $said"
main=$(sed -n 's/^Categories=//p' "$source_dir/data/gpscard.desktop" | tr ';' '\n' |
  grep -cxE 'AudioVideo|Audio|Video|Development|Education|Game|Graphics|Network|Office|Science|Settings|System|Utility' || true)
[ "$main" -eq 1 ] || fail "the desktop entry has $main main categories"

for metainfo in "$source_dir"/data/*.metainfo.xml; do
  appstreamcli validate --no-net --pedantic "$metainfo" || fail "appstreamcli validate: $metainfo"
  grep -q '<launchable type="desktop-id">gpscard.desktop</launchable>' "$metainfo" ||
    fail "$metainfo does not launch gpscard.desktop"
done

for page in "$source_dir/packaging/gpscard.1" "$cli_man"; do
  text=$(MANWIDTH=80 man -l "$page" 2>/dev/null)
  examples=$(sed -n '/^EXAMPLES/,/^[A-Z]/p' <<<"$text" | grep -c '^ .*gpscard' || true)
  [ "$examples" -ge 1 ] || fail "$page: no EXAMPLES with a command line"
done

[ "$failures" -eq 0 ] || exit 1
echo "desktop entry, metainfo and manual pages as the desktop's tools want them"
