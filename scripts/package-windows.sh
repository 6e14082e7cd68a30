#!/usr/bin/env bash
# Cross-builds the Windows programs as build-windows.sh does, without its tests, and makes what
# a Windows user downloads (cmake/windows-package.cmake), in dist/windows/:
#   kestrum-VERSION-setup.exe, the installer;
#   kestrum-VERSION-windows-x64.zip, the programs to run from where they are unpacked;
# VERSION being the one of project() in CMakeLists.txt. Prints their paths.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/install-windows-packages.sh
source scripts/windows-prefix.sh  # the build runs kestrum-cli.exe --help for its manual page
trap windows_prefix_stop EXIT

cmake --preset windows >&2
cmake --build --preset windows -j "$(nproc)" --target windows_package >&2
version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' build/windows/CMakeCache.txt)
mkdir -p dist/windows
for file in "kestrum-$version-setup.exe" "kestrum-$version-windows-x64.zip"; do
  cp "build/windows/package/$file" dist/windows/
  realpath "dist/windows/$file"
done
