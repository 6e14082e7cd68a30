#!/usr/bin/env bash
# Cross-builds Kestrum for 64-bit Windows with mingw-w64 (the `windows` preset), statically
# linked, puts kestrum.exe and kestrum-cli.exe into dist/windows/, and runs the Windows tests
# (labels unit, io and ui: the dialogs driven on a virtual X display) under Wine. Wine keeps its files in build/windows/wineprefix, never in ~/.wine. Where it
# runs as root with loop devices, a small ext4 volume of its own is mapped as drive X: for the
# tests of a volume that fills up; elsewhere those tests say so and skip.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/install-windows-packages.sh

start=$(date +%s)
build=build/windows
mkdir -p "$build"
export WINEPREFIX="$PWD/$build/wineprefix"
export WINEDEBUG=-all
export WINEDLLOVERRIDES="winemenubuilder.exe=d"  # no menu entries or file associations

small_volume="$PWD/$build/small-volume"
cleanup() {
  if mountpoint -q "$small_volume" 2>/dev/null; then umount "$small_volume" || true; fi
  rm -f "$WINEPREFIX/dosdevices/x:" "$build/small-volume.img"
  wineserver -k 2>/dev/null || true
}
trap cleanup EXIT

# One wine server and the prefix's own services for the whole run, started apart from the tests'
# output: a service started by a test would inherit its pipes and hold them open. The prefix is
# made first (its server then ends by itself), since the server needs it.
if [ ! -d "$WINEPREFIX" ]; then
  wine cmd /c exit </dev/null >/dev/null 2>&1
  wineserver -w
fi
wineserver -p </dev/null >/dev/null 2>&1 || true  # one may be running already
wine cmd /c exit </dev/null >/dev/null 2>&1

echo "=== windows: build ==="
cmake --preset windows
cmake --build --preset windows -j "$(nproc)"
mkdir -p dist/windows
# The programs, without their debugging symbols.
x86_64-w64-mingw32-strip -o dist/windows/kestrum.exe "$build/ui/kestrum.exe"
x86_64-w64-mingw32-strip -o dist/windows/kestrum-cli.exe "$build/cli/kestrum-cli.exe"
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
ctest --preset windows -j "$(nproc)" -L 'unit|io|ui'

done=$(date +%s)
echo "windows: built in $((built - start)) s, tested in $((done - built)) s;" \
  "dist/windows/kestrum.exe and kestrum-cli.exe"
