#!/usr/bin/env bash
# Takes the screenshots of the dialogs under docs/screenshots/: the Qt dialogs from the real
# widgets on the offscreen platform, driven through a write test and a verify test on real
# files, and the chart of a whole run on them and (as root, with FUSE and loop devices) on a
# fake medium that drops what lies past its real size; and the Win32 dialogs and chart of
# kestrum.exe under Wine on a virtual X display, driven through a write and a verify test by
# their GUI test.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/install-packages.sh

cmake --preset release
cmake --build --preset release --target kestrum_screenshots
mkdir -p docs/screenshots
QT_QPA_PLATFORM=offscreen XDG_RUNTIME_DIR="$PWD/build/release/runtime" \
  build/release/tests/kestrum_screenshots docs/screenshots

source scripts/install-windows-packages.sh
cmake --preset windows
cmake --build --preset windows --target kestrum kestrum_gui_driver
bash tests/win32_ui/run_gui_test.sh build/windows/tests/win32_ui/kestrum_gui_driver.exe \
  build/windows/ui/kestrum.exe build/windows/tests/win32_ui/screenshots "$PWD/docs/screenshots"
ls -l docs/screenshots
