#!/usr/bin/env bash
# Sets up a fresh Debian 12 machine, builds gpscard and runs every test
# headless: once in a plain debug build, once under AddressSanitizer and
# UndefinedBehaviorSanitizer, with a short run of the fuzz targets between.
set -euo pipefail
GPSCARD_ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
# shellcheck source=tools/setup.sh
source "$GPSCARD_ROOT/tools/setup.sh"
# shellcheck source=tools/package.sh
source "$GPSCARD_ROOT/tools/package.sh"

gpscard_install_packages "${GPSCARD_PACKAGES[@]}" "${GPSCARD_TEST_PACKAGES[@]}"
gpscard_ensure_german_locale
gpscard_install_browser_driver
export QT_QPA_PLATFORM=offscreen
jobs=$(nproc)

echo "== format"
# The tree follows .clang-format; a difference fails the run before anything builds.
gpscard_check_format

echo "== debug build"
gpscard_configure_and_build "$GPSCARD_ROOT/build/debug" -DCMAKE_BUILD_TYPE=Debug -DGPSCARD_WERROR=ON
ctest --test-dir "$GPSCARD_ROOT/build/debug" -j "$jobs" --output-on-failure --timeout 300

echo "== Debian package"
# The package of a release build, as lintian judges it: no error, no warning.
package=$(gpscard_build_package "$GPSCARD_ROOT/build/package")
gpscard_lintian "$package"
# Installing it into a fresh Debian 12 and starting the window there takes a
# few minutes, root and the network: only when asked.
if [ -n "${GPSCARD_INSTALL_CHECK:-}" ]; then
  gpscard_install_packages debootstrap
  "$GPSCARD_ROOT/tools/package_install_check.sh" "$package"
fi

echo "== fuzz targets (short run)"
# Keeps the fuzz targets building and their seeds and earlier findings
# passing; tests/fuzz/run.sh SECONDS runs them longer.
"$GPSCARD_ROOT/tests/fuzz/run.sh" "${GPSCARD_FUZZ_SECONDS:-10}"

# Last, so that the run ends with the test runner's summary.
echo "== sanitizer build"
gpscard_configure_and_build "$GPSCARD_ROOT/build/asan" -DCMAKE_BUILD_TYPE=Debug -DGPSCARD_WERROR=ON \
  -DGPSCARD_SANITIZE=ON
ASAN_OPTIONS=detect_leaks=0 UBSAN_OPTIONS=print_stacktrace=1 \
  ctest --test-dir "$GPSCARD_ROOT/build/asan" -j "$jobs" --output-on-failure --timeout 600

