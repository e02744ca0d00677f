#!/usr/bin/env bash
# Fails when a source file includes a folder that sits above its own: the
# logic folders never reach the window or the command line, and the card core
# and the platform layer reach nothing above them.
set -euo pipefail
src=${1:?usage: include_layers.sh SRC_DIR}

# Folder -> the folders its files may include (besides its own).
declare -A allowed=(
  [platform]=""
  [card]="platform"
  [pictures]="platform card"
  [track]="platform card"
  [tools]="platform card"
  [geo]="platform card pictures track"
  [map]="platform card pictures track geo"
  [app]="platform card pictures track tools geo map"
  [cli]="platform card pictures track tools geo map"
)

bad=0
checked=0
while IFS= read -r -d '' file; do
  rel=${file#"$src"/}
  own=${rel%%/*}
  [[ -v allowed[$own] ]] || { echo "unknown folder for $rel"; bad=1; continue; }
  while IFS= read -r target; do
    checked=$((checked + 1))
    [[ $target == "$own" ]] && continue
    if [[ " ${allowed[$own]} " != *" $target "* ]]; then
      echo "$rel includes $target/, which sits above $own/"
      bad=1
    fi
  done < <(sed -nE 's@^[[:space:]]*#[[:space:]]*include[[:space:]]+"([a-z_]+)/.*@\1@p' "$file")
done < <(find "$src" -mindepth 2 \( -name '*.cpp' -o -name '*.h' \) -print0)

if ((checked == 0)); then
  echo "no project includes found under $src"
  exit 1
fi
exit $bad
