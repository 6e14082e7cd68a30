#!/usr/bin/env bash
# Installs the Debian packages that building and testing Kestrum need. Sourced by the start and
# test scripts; uses sudo when not run as root.
set -euo pipefail

kestrum_packages=(
  cmake ninja-build g++ pkg-config
  libsystemd-dev               # sd-bus: logind's inhibitor lock, so no run is cut by sleep
  liburing-dev                 # io_uring: several reads of a test file in flight
  python3-dbusmock dbus-daemon # tests: a logind of their own on a private bus
  qt6-base-dev libqt6svg6      # the desktop dialogs and their icon
  fonts-noto-cjk               # Chinese in both scripts, so no text shows as boxes
  qt6-translations-l10n        # the toolkit's own dialogs in both Chinese scripts
  googletest libgtest-dev      # unit and integration tests
  nlohmann-json3-dev           # tests read kestrum-cli's JSON result
  libbenchmark-dev time fio    # the benchmarks under bench/ and what they measure against
  e2fsprogs util-linux mount   # the tests' own small file systems on loop devices
  libfuse3-dev                 # the fake medium (a FUSE file system) of the fakemedium tests
  # the file systems that media carry, made and mounted on the fake medium (fuse_medium_test)
  exfatprogs exfat-fuse ntfs-3g xfsprogs btrfs-progs
  clang libclang-rt-14-dev     # the sector check's fuzz target (libFuzzer), tests/fuzz/run.sh
  dpkg-dev file                # cpack's Debian package: dependencies read off the binaries
  appstream desktop-file-utils # the package's tests validate its metainfo and desktop entry
  man-db                       # man renders the manual pages in the package's tests
  libxml2-utils librsvg2-bin   # tests parse kestrum-cli's SVG chart and render it
)

kestrum_sudo=""
if [ "$(id -u)" -ne 0 ]; then kestrum_sudo="sudo"; fi

if ! dpkg -s "${kestrum_packages[@]}" >/dev/null 2>&1; then
  export DEBIAN_FRONTEND=noninteractive
  $kestrum_sudo apt-get install -y "${kestrum_packages[@]}" ||
    { $kestrum_sudo apt-get update && $kestrum_sudo apt-get install -y "${kestrum_packages[@]}"; }
fi
