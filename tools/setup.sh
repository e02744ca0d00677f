#!/usr/bin/env bash
# Installs the Debian packages gpscard needs to build, test and run.
# Sourced by run.sh and test.sh; installs only what is missing.
set -euo pipefail

GPSCARD_PACKAGES=(
  build-essential cmake ninja-build pkg-config help2man dpkg-dev
  qt6-base-dev libjpeg62-turbo-dev libexiv2-dev libqt6svg6 qt6-translations-l10n
  libsqlite3-dev libssl-dev zlib1g-dev
  libjs-leaflet libjs-leaflet.markercluster
  fonts-dejavu-core fonts-liberation2 fonts-comic-neue xdg-utils
)
GPSCARD_TEST_PACKAGES=(
  libgtest-dev xvfb xdotool imagemagick libjpeg-turbo-progs gpsbabel
  clang clang-format libclang-rt-14-dev dbus-daemon locales
  exiv2 libimage-exiftool-perl libxml2-utils dosfstools fusefat lintian
  gdal-bin python3-geojson
  nbdkit nbd-client nbdfuse gddrescue sqlite3 udisks2
  chromium desktop-file-utils appstream unzip file man-db
)
# What only the bench runs beside the program: vipsthumbnail, the map
# thumbnails' floor; PhotoRec (testdisk), foremost and scalpel, the carvers
# recover is measured against.
GPSCARD_BENCH_PACKAGES=(libvips-tools testdisk foremost scalpel)

gpscard_missing_packages() {
  local missing=() pkg
  for pkg in "$@"; do
    dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q "install ok installed" \
      || missing+=("$pkg")
  done
  echo "${missing[@]:-}"
}

gpscard_install_packages() {
  local missing
  missing=$(gpscard_missing_packages "$@")
  [ -z "$missing" ] && return 0
  echo "Installing missing packages: $missing"
  local sudo=""
  if [ "$(id -u)" -ne 0 ]; then
    if command -v sudo >/dev/null 2>&1; then
      sudo="sudo"
    else
      echo "Please install as root: apt-get install $missing" >&2
      return 1
    fi
  fi
  # shellcheck disable=SC2086
  $sudo apt-get update -q
  # shellcheck disable=SC2086
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -q --no-install-recommends $missing
}

gpscard_configure_and_build() {
  local dir=$1; shift
  cmake -S "$GPSCARD_ROOT" -B "$dir" -G Ninja "$@" >/dev/null
  cmake --build "$dir" -j "$(nproc)"
}

# playwright-core, which drives chromium in the map page's tests, into
# tests/browser/node_modules (ignored by git), at the version the lock file
# pins. Node and npm come from Debian where the machine has none.
gpscard_install_browser_driver() {
  local dir="$GPSCARD_ROOT/tests/browser"
  command -v npm >/dev/null 2>&1 || gpscard_install_packages nodejs npm
  [ -d "$dir/node_modules/playwright-core" ] && return 0
  (cd "$dir" && npm ci --no-audit --no-fund --loglevel=error) ||
    echo "note: playwright-core not installed; the browser tests skip" >&2
}

# A German locale, so that the tests see a decimal comma from LC_NUMERIC.
gpscard_ensure_german_locale() {
  locale -a 2>/dev/null | grep -qi '^de_DE\.utf-\?8$' && return 0
  local sudo=""
  [ "$(id -u)" -ne 0 ] && sudo="sudo"
  $sudo localedef -i de_DE -f UTF-8 de_DE.UTF-8 || echo "note: no de_DE locale; its tests skip" >&2
}

# Fails when a C++ file of the tree differs from what clang-format makes of it.
gpscard_check_format() {
  local files
  if git -C "$GPSCARD_ROOT" rev-parse --git-dir >/dev/null 2>&1; then
    files=$(git -C "$GPSCARD_ROOT" ls-files -- '*.cpp' '*.h')
  else
    files=$(cd "$GPSCARD_ROOT" && find src tests bench samples -name '*.cpp' -o -name '*.h')
  fi
  (cd "$GPSCARD_ROOT" && echo "$files" | xargs clang-format --dry-run --Werror)
}
