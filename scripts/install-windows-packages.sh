#!/usr/bin/env bash
# Installs the Debian packages that the Windows build and its tests under Wine need. Sourced by
# build-windows.sh and package-windows.sh; uses sudo when not run as root.
set -euo pipefail

kestrum_windows_packages=(
  cmake ninja-build
  g++-mingw-w64-x86-64-posix   # the cross compiler, with the POSIX threads std::thread needs
  wine wine64                  # runs the tests and kestrum-cli.exe
  googletest                   # googletest's sources, built with the cross compiler
  librsvg2-bin icoutils        # kestrum.exe's icon, made from resources/kestrum.svg
  xvfb fonts-wine fonts-noto-cjk  # the dialogs' test: a virtual display, Wine's and CJK fonts
  imagemagick                  # the dialogs' screenshots as PNG files (scripts/screenshots.sh)
  nlohmann-json3-dev           # the tests read kestrum-cli's JSON result
  e2fsprogs util-linux mount   # the small volume of the full-volume tests, on a loop device
  nsis mandoc                  # the installer (makensis) and the manual pages as HTML
  python3-pefile locales       # tests: the programs' resources; the installer's languages
)

kestrum_sudo=""
if [ "$(id -u)" -ne 0 ]; then kestrum_sudo="sudo"; fi

if ! dpkg -s "${kestrum_windows_packages[@]}" >/dev/null 2>&1; then
  export DEBIAN_FRONTEND=noninteractive
  $kestrum_sudo apt-get install -y "${kestrum_windows_packages[@]}" ||
    { $kestrum_sudo apt-get update &&
      $kestrum_sudo apt-get install -y "${kestrum_windows_packages[@]}"; }
fi
