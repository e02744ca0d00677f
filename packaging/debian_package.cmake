# "cpack -G DEB" in a release build folder makes the Debian package of what
# "cmake --install" installs; dpkg-shlibdeps finds the libraries' packages.
# ./test.sh builds it and checks it with lintian.
set(GPSCARD_MAINTAINER "gpscard developers <gpscard@example.org>"
    CACHE STRING "Maintainer of the Debian package: a name and an address")
set(CPACK_PACKAGE_NAME gpscard)
set(CPACK_PACKAGE_VENDOR "gpscard developers")
set(CPACK_PACKAGE_CONTACT "${GPSCARD_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${GPSCARD_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_RELEASE 1)
# One line of the control file each; Debian wants them under 80 characters.
# Each package's first line is its summary.
string(JOIN "\n" CPACK_DEBIAN_UNSPECIFIED_DESCRIPTION
  "reads the memory card of a GPS picture logger"
  "gpscard reads the card of a GPS picture logger, which has no file system,"
  "sector by sector from a card reader or from an image file, and never"
  "writes to it. The window (German) lists the card's tables, extracts the"
  "JPEG pictures, exports the track as GPX and copies cards into image"
  "files; gpscard-cli does the same from the command line, and writes the"
  "positions into the pictures or into XMP sidecars.")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
# Two packages: gpscard (the programs) and gpscard-data (the boundary files
# of data/, the same on every architecture), which gpscard depends on.
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_COMPONENTS_ALL Unspecified data)
set(CPACK_DEBIAN_UNSPECIFIED_PACKAGE_NAME gpscard)
set(CPACK_DEBIAN_DATA_PACKAGE_NAME gpscard-data)
set(CPACK_DEBIAN_DATA_PACKAGE_ARCHITECTURE all)
set(CPACK_DEBIAN_DATA_PACKAGE_SHLIBDEPS OFF)
set(CPACK_DEBIAN_DATA_PACKAGE_SECTION utils)
string(JOIN "\n" CPACK_DEBIAN_DATA_DESCRIPTION
  "time-zone borders and place names for gpscard"
  "The boundary files gpscard looks positions up in: the time zones' borders"
  "(from OpenStreetMap, through timezone-boundary-builder), and the countries'"
  "borders (OpenStreetMap) with the populated places of GeoNames and their"
  "regions, which name where a picture was taken.")
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_STRIP_FILES ON)

# Packages the programs need beyond the libraries they link, joined with
# what dpkg-shlibdeps finds. A part of the program that needs one adds it
# where it is built:
#   set_property(GLOBAL APPEND PROPERTY GPSCARD_DEBIAN_DEPENDS "libjs-leaflet")
# The window starts only with Qt's platform plugins, which Qt's GUI library
# merely recommends; its icon is an SVG, which Qt draws with the plugins of
# libqt6svg6. Qt's German texts for the file dialogs come with
# qt6-translations-l10n; without it they are English.
set_property(GLOBAL APPEND PROPERTY GPSCARD_DEBIAN_DEPENDS qt6-qpa-plugins libqt6svg6)
set_property(GLOBAL APPEND PROPERTY GPSCARD_DEBIAN_RECOMMENDS qt6-translations-l10n)
# "Karte erstellen" opens the map in the desktop's browser through xdg-open;
# without it the map is made all the same and the status line says why it
# was not opened.
set_property(GLOBAL APPEND PROPERTY GPSCARD_DEBIAN_RECOMMENDS xdg-utils)
# "gpscard-cli watch" (and its user service) hears of cards through udisks2.
set_property(GLOBAL APPEND PROPERTY GPSCARD_DEBIAN_RECOMMENDS udisks2)
get_property(depends GLOBAL PROPERTY GPSCARD_DEBIAN_DEPENDS)
list(REMOVE_DUPLICATES depends)
list(APPEND depends "gpscard-data (= ${PROJECT_VERSION}-${CPACK_DEBIAN_PACKAGE_RELEASE})")
list(JOIN depends ", " CPACK_DEBIAN_UNSPECIFIED_PACKAGE_DEPENDS)
get_property(recommends GLOBAL PROPERTY GPSCARD_DEBIAN_RECOMMENDS)
if(recommends)
  list(REMOVE_DUPLICATES recommends)
  list(JOIN recommends ", " CPACK_DEBIAN_UNSPECIFIED_PACKAGE_RECOMMENDS)
endif()
include(CPack)
