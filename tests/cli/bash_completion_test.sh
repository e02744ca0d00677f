#!/usr/bin/env bash
# The bash completion as bash runs it: commands, each command's options as
# its --help lists them, and the values of --as and -C.
#
#   bash_completion_test.sh COMPLETION_SCRIPT GPSCARD_CLI
set -euo pipefail
script=$1
cli=$2
# shellcheck source=/dev/null
source "$script"

failures=0
# Completes the words of $1 (the last one being completed); the offers.
offers() {
  read -r -a COMP_WORDS <<<"$1"
  [[ $1 == *' ' ]] && COMP_WORDS+=('')
  COMP_CWORD=$((${#COMP_WORDS[@]} - 1))
  COMPREPLY=()
  _gpscard_cli
  printf '%s\n' "${COMPREPLY[@]}" | sort
}
expect() {
  local line=$1 want=$2 got
  got=$(offers "$line" | tr '\n' ' ')
  if [ "$got" != "$want" ]; then
    echo "'$line': offered '$got', expected '$want'"
    failures=$((failures + 1))
  fi
}

expect 'gpscard-cli ex' 'export extract '
expect 'gpscard-cli --progress li' 'list '
expect 'gpscard-cli --no' '--no-progress '
expect 'gpscard-cli export --as ' 'csv geojson kml kmz '
expect 'gpscard-cli list --fo' '--folder '

work=$(mktemp -d "${TMPDIR:-/tmp}/gpscard-completion.XXXXXX")
trap 'rm -rf "$work"' EXIT
mkdir "$work/pictures" && touch "$work/card.img"
expect "gpscard-cli map -C $work/pi" "$work/pictures "
expect "gpscard-cli info $work/ca" "$work/card.img "

# Every option a command's help lists is offered after "--" or "-".
for command in $("$cli" --help | sed -n '/^Commands:/,/^$/p' | awk 'NR > 1 && NF { print $1 }'); do
  listed=$("$cli" "$command" --help | sed -n '/^Options:/,/^$/p' |
    grep -oE -- '^ +(-[A-Za-z], )?--[a-z-]+' | tr ', ' '\n\n' | grep . | sort -u)
  offered=$( (offers "gpscard-cli $command --"; offers "gpscard-cli $command -") | sort -u)
  [ -n "$listed" ] || { echo "$command: its help lists no option"; failures=$((failures + 1)); }
  missing=$(comm -23 <(echo "$listed") <(echo "$offered"))
  if [ -n "$missing" ]; then
    echo "$command: not offered: $missing"
    failures=$((failures + 1))
  fi
done

[ "$failures" -eq 0 ] || exit 1
echo "bash completion: every case offered as expected"
