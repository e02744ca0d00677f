#!/usr/bin/env bash
# Sets up a fresh Debian 12 machine, builds gpscard and starts it in the
# folder that holds the demo card, so that "Image laden" finds it at once.
set -euo pipefail
GPSCARD_ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
# shellcheck source=tools/setup.sh
source "$GPSCARD_ROOT/tools/setup.sh"

gpscard_install_packages "${GPSCARD_PACKAGES[@]}"
gpscard_configure_and_build "$GPSCARD_ROOT/build/release" -DCMAKE_BUILD_TYPE=Release \
  -DGPSCARD_BUILD_TESTS=OFF

workdir="$GPSCARD_ROOT/build/release/demo"
mkdir -p "$workdir"
cd "$workdir"
exec "$GPSCARD_ROOT/build/release/src/app/gpscard" "$@"
