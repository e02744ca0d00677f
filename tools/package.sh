# Builds gpscard's Debian package and checks it with lintian. Sourced by
# ./test.sh and by tools/package_install_check.sh after tools/setup.sh.

# Builds a release build in $1 and makes the packages there: gpscard and
# the gpscard-data it depends on. Prints the path of gpscard's.
gpscard_build_package() {
  local dir=$1
  gpscard_configure_and_build "$dir" -DCMAKE_BUILD_TYPE=Release -DGPSCARD_BUILD_TESTS=OFF \
    -DCMAKE_INSTALL_PREFIX=/usr >&2
  rm -f "$dir"/gpscard_*.deb "$dir"/gpscard-data_*.deb
  (cd "$dir" && cpack -G DEB >&2)
  ls "$dir"/gpscard_*.deb
}

# The gpscard-data package made beside gpscard's package $1.
gpscard_data_package() {
  ls "$(dirname "$1")"/gpscard-data_*_all.deb
}

# Fails when lintian finds an error or a warning in the package $1 or in
# the data package beside it; shows everything it found, the notes too.
gpscard_lintian() {
  local deb=$1
  lintian --display-info --fail-on error,warning "$deb" "$(gpscard_data_package "$deb")"
}
