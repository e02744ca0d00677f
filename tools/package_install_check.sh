#!/usr/bin/env bash
# Installs gpscard's Debian package as a user would, with
#   apt-get install --no-install-recommends ./gpscard_*.deb ./gpscard-data_*.deb
# (the data package made beside it)
# on a fresh minimal Debian 12 (a root made by debootstrap, in a temporary
# folder, so the machine it runs on stays as it is), and starts the window
# there on an X display (Xvfb) that the host runs. Passes when the window
# "Form1" appears. Needs root (debootstrap, chroot, mount) and the network.
#
# Usage: tools/package_install_check.sh PACKAGE.deb [ROOT]
#   ROOT: a root debootstrap made earlier, to use instead of a new one; it is
#   kept. A new root is removed at the end unless GPSCARD_KEEP_ROOT is set.
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
# shellcheck source=../tests/e2e/lib.sh
source "$here/../tests/e2e/lib.sh"

deb=$(realpath "$1")
data_deb=$(ls "$(dirname "$deb")"/gpscard-data_*_all.deb)
root=${2:-}
mirror=${GPSCARD_MIRROR:-http://deb.debian.org/debian}
for tool in debootstrap chroot Xvfb xdotool; do
  command -v "$tool" >/dev/null || e2e_fail "$tool is not installed"
done
[ "$(id -u)" -eq 0 ] || e2e_fail "needs root for debootstrap, chroot and mount"

made_root=""
if [ -z "$root" ]; then
  root=$(mktemp -d /tmp/gpscard-root.XXXXXX)
  made_root=$root
  echo "-- debootstrap --variant=minbase bookworm $root"
  debootstrap --variant=minbase bookworm "$root" "$mirror" >"$root.log" 2>&1 ||
    e2e_fail "debootstrap failed; see $root.log"
fi

mounted=()
finish() {
  e2e_cleanup
  local m
  for m in "${mounted[@]:-}"; do [ -n "$m" ] && umount "$m" 2>/dev/null || true; done
  if [ -n "$made_root" ] && [ -z "${GPSCARD_KEEP_ROOT:-}" ]; then
    rm -rf --one-file-system "$made_root" "$made_root.log"
  fi
}
trap finish EXIT

mount -t proc proc "$root/proc"
mounted+=("$root/proc")
cp "$deb" "$data_deb" "$root/tmp/"
name=$(basename "$deb")
data_name=$(basename "$data_deb")

echo "-- apt-get install --no-install-recommends ./$name ./$data_name"
chroot "$root" apt-get update -q >/dev/null
chroot "$root" env DEBIAN_FRONTEND=noninteractive \
  apt-get install -y -q --no-install-recommends "/tmp/$name" "/tmp/$data_name" | tail -n 3
chroot "$root" dpkg-query -W -f='${Package} ${Version} ${Status}\n' gpscard gpscard-data
echo "   packages installed in the root: $(chroot "$root" dpkg-query -W -f='${Status}\n' |
  grep -c 'install ok installed')"

# The host's X display, reached through its socket inside the root.
e2e_start_xvfb
mkdir -p "$root/tmp/.X11-unix"
mount --bind /tmp/.X11-unix "$root/tmp/.X11-unix"
mounted=("$root/tmp/.X11-unix" "${mounted[@]}")

echo "-- gpscard in the new root, on $DISPLAY"
log=$(mktemp)
chroot "$root" env -i PATH=/usr/bin:/bin HOME=/root LANG=C.UTF-8 DISPLAY="$DISPLAY" \
  QT_QPA_PLATFORM=xcb gpscard >"$log" 2>&1 &
E2E_PIDS+=($!)
if ! e2e_wait_for 30 xdotool search --name '^Form1$'; then
  cat "$log" >&2
  e2e_fail "the window did not appear"
fi
echo "PASS: the installed gpscard shows its window Form1"
rm -f "$log"
