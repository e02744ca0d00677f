#!/usr/bin/env bash
# Fails when a source file includes a folder that sits above its own: the
# logic folders never reach the window or the command line, and the card core
# and the platform layer reach nothing above them.
set -euo pipefail
src=${1:?usage: include_layers.sh SRC_DIR}

# Folder -> the folders its files may include (besides its own).
# The platform layer counts as its three parts: plain services, the udisks2
# client and the controls, which only the window uses.
declare -A allowed=(
  [platform/core]=""
  [platform/dbus]="platform/core"
  [platform/widgets]="platform/core"
  [card]="platform/core"
  [pictures]="platform/core card"
  [track]="platform/core card"
  [card_tools]="platform/core card"
  [geo]="platform/core card pictures track"
  [documents]="platform/core card pictures track geo"
  [map]="platform/core card pictures track geo documents"
  [app]="platform/core platform/dbus platform/widgets card pictures track card_tools geo documents map"
  [library]="platform/core platform/dbus card pictures track geo"
  [cli]="platform/core platform/dbus card pictures track card_tools geo documents map library"
)

# The layer of a path below src/: its first folder, or platform/ and the next.
layer_of() {
  case $1 in
    platform/*/*) local rest=${1#platform/}; echo "platform/${rest%%/*}" ;;
    *) echo "${1%%/*}" ;;
  esac
}

bad=0
checked=0
while IFS= read -r -d '' file; do
  rel=${file#"$src"/}
  own=$(layer_of "$rel")
  [[ -v allowed[$own] ]] || { echo "unknown folder for $rel"; bad=1; continue; }
  while IFS= read -r target; do
    checked=$((checked + 1))
    [[ $target == "$own" ]] && continue
    if [[ " ${allowed[$own]} " != *" $target "* ]]; then
      echo "$rel includes $target/, which sits above $own/"
      bad=1
    fi
  done < <(sed -nE 's@^[[:space:]]*#[[:space:]]*include[[:space:]]+"([a-z_]+/[a-z_./]+)".*@\1@p' "$file" |
    while IFS= read -r path; do layer_of "$path"; done)
done < <(find "$src" -mindepth 2 \( -name '*.cpp' -o -name '*.h' \) -print0)

if ((checked == 0)); then
  echo "no project includes found under $src"
  exit 1
fi
exit $bad
