#!/usr/bin/env bash
# Cross-builds Kestrum for 64-bit Windows with mingw-w64 (the `windows` preset), statically
# linked, with the installer and the zip that package-windows.sh hands out; puts kestrum.exe and
# kestrum-cli.exe into dist/windows/, and runs the Windows tests under Wine (labels unit, io,
# ui: the dialogs driven on a virtual X display, also at 150 % and 200 %, and package: the
# installer and the zip). Wine keeps its files in build/windows/wineprefix (the tests that need
# a prefix of their own make it in their work folder), never in ~/.wine. Where it runs as root
# with loop devices, a small ext4 volume of its own is mapped as drive X: for the tests of a
# volume that fills up; elsewhere those tests say so and skip.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/install-windows-packages.sh

start=$(date +%s)
build=build/windows
small_volume="$PWD/$build/small-volume"
source scripts/windows-prefix.sh
cleanup() {
  if mountpoint -q "$small_volume" 2>/dev/null; then umount "$small_volume" || true; fi
  rm -f "$WINEPREFIX/dosdevices/x:" "$build/small-volume.img"
  windows_prefix_stop
}
trap cleanup EXIT

echo "=== windows: build ==="
cmake --preset windows
cmake --build --preset windows -j "$(nproc)"
mkdir -p dist/windows
# The programs without their debugging symbols, as the downloads hold them.
cp "$build/package/stage/kestrum.exe" "$build/package/stage/kestrum-cli.exe" dist/windows/
built=$(date +%s)

# A volume that fills up: 64 MiB of ext4 without blocks kept for root, as drive X:.
unset KESTRUM_SMALL_VOLUME
if [ "$(id -u)" -eq 0 ] && truncate -s 64M "$build/small-volume.img" &&
  mkfs.ext4 -q -F -m 0 "$build/small-volume.img" && mkdir -p "$small_volume" &&
  mount -o loop "$build/small-volume.img" "$small_volume" 2>/dev/null; then
  ln -sfn "$small_volume" "$WINEPREFIX/dosdevices/x:"
  export KESTRUM_SMALL_VOLUME='X:\'
else
  echo "no small volume of its own (needs root and loop devices): its tests skip"
fi

echo "=== windows: tests under Wine ==="
ctest --preset windows -j "$(nproc)" -L 'unit|io|ui|package'

done=$(date +%s)
echo "windows: built in $((built - start)) s, tested in $((done - built)) s;" \
  "dist/windows/kestrum.exe and kestrum-cli.exe"
