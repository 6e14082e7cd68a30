#!/usr/bin/env bash
# Builds Kestrum's Debian package from the release build (cpack, cmake/package.cmake) and prints
# the path of the .deb, which installs kestrum, kestrum-cli and their files under /usr.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/install-packages.sh

cmake --preset release
cmake --build --preset release -j "$(nproc)"
out=build/release/package
rm -rf "$out"
cpack -G DEB --config build/release/CPackConfig.cmake -B "$out" >&2
realpath "$out"/*.deb
