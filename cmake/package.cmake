# The Debian package, `cpack -G DEB` in a release build (scripts/package.sh): everything that
# `cmake --install` puts under the prefix, below /usr, with the libraries it needs found by
# dpkg-shlibdeps in the binaries.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME kestrum)
set(CPACK_PACKAGE_CONTACT "${KESTRUM_PUBLISHER} <kestrum@example.org>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "checks whether a storage medium holds what it claims")
# The long description, in lines shorter than 80 columns as dpkg shows them.
set(CPACK_PACKAGE_DESCRIPTION
  "Kestrum fills a folder on a USB stick, memory card or disk partition with
test files, reads them back past the system's cache and reports every damaged
sector, finding media that claim more than they store. It has a desktop
program, kestrum, and a terminal one, kestrum-cli.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Qt loads these as plugins, so dpkg-shlibdeps cannot see them: the icon is an SVG, and without
# a platform plugin the dialogs cannot open at all.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "libqt6svg6, qt6-qpa-plugins")
# Without these the program still works, but shows Chinese as boxes and the toolkit's own
# buttons and folder chooser in English.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "fonts-noto-cjk, qt6-translations-l10n")
include(CPack)
