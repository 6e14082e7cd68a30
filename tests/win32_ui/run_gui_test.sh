#!/usr/bin/env bash
# Runs kestrum.exe under Wine on a virtual X display of its own and drives it with
# kestrum_gui_driver.exe: a folder chosen in the shell's folder browser, a write test of a few
# MByte, its completion text, the clipboard, the About box, the language switch; then, at 150 %
# and 200 % (144 and 192 DPI), the main dialog, a report and its chart drawn at that DPI and as
# much larger as at 96 DPI. With a fourth argument, the screenshots the driver takes go there as PNG files.
# Usage: run_gui_test.sh DRIVER_EXE KESTRUM_EXE WORK_DIR [SCREENSHOT_DIR]
set -euo pipefail
# Wine takes only absolute paths for its prefix.
driver=$(realpath "$1") program=$(realpath "$2") work=$(realpath -m "$3")
shots=${4:+$(realpath "$4")}
rm -rf "$work"
mkdir -p "$work/bmp"
# The medium: drive E:, removable, so that the folder browser starts there. The test files go
# into a folder whose name lies outside the basic plane, so that the dialogs carry surrogate
# pairs whole.
mkdir -p "$work/medium/U盘𠮷"

Xvfb -displayfd 3 -screen 0 1600x1200x24 -nolisten tcp 3>"$work/display" 2>"$work/xvfb.log" &
xvfb=$!
export WINEPREFIX=$work/prefix WINEDEBUG=-all LANG=C.UTF-8
cleanup() {
  wineserver -k 2>/dev/null || true
  kill "$xvfb" 2>/dev/null || true
}
trap cleanup EXIT
WINE_LOG=$work/wine.log
# shellcheck source-path=SCRIPTDIR source=../support/fresh_wine_prefix.sh
source "$(dirname "$0")/../support/fresh_wine_prefix.sh"
for _ in $(seq 100); do [ -s "$work/display" ] && break; sleep 0.1; done
export DISPLAY=:$(cat "$work/display")

# A fresh prefix that looks like a Chinese desktop of Windows: the dialogs on one virtual
# desktop drawn by Wine itself (window frames included), Wine's own fonts, and the system fonts
# linked for Chinese, as Windows links its own.
fresh_wine_prefix
cp /usr/share/wine/fonts/*.ttf "$WINEPREFIX/drive_c/windows/Fonts/"
key='HKLM\Software\Microsoft\Windows NT\CurrentVersion'
wine reg add "$key\\FontSubstitutes" /v 'MS Shell Dlg' /d 'Noto Sans CJK SC' /f >/dev/null
wine reg add "$key\\FontLink\\SystemLink" /v Tahoma /t REG_MULTI_SZ \
  /d 'NotoSansCJK-Regular.ttc,Noto Sans CJK SC' /f >/dev/null
wine reg add "$key\\FontLink\\SystemLink" /v 'Tahoma Bold' /t REG_MULTI_SZ \
  /d 'NotoSansCJK-Bold.ttc,Noto Sans CJK SC Bold' /f >/dev/null
ln -s "$work/medium" "$WINEPREFIX/dosdevices/e:"
wine reg add 'HKLM\Software\Wine\Drives' /v e: /d floppy /f >/dev/null
wine reg add 'HKCU\Software\Wine\Explorer' /v Desktop /d Default /f >/dev/null
wine reg add 'HKCU\Software\Wine\Explorer\Desktops' /v Default /d 800x560 /f >/dev/null

# The drive types are read when Wine starts.
wineserver -k
wineserver -w

status=0
bmp_dir=$(winepath -w "$work/bmp")
wine "$driver" "$(winepath -w "$program")" 'E:\U盘𠮷' "$bmp_dir" || status=$?

# The screen's DPI is the prefix's LogPixels, read when Wine starts; the virtual desktop grows
# with it. The sizes at 96 DPI are those the others are measured against (no screenshots).
for dpi in 96 144 192; do
  wine reg add 'HKCU\Control Panel\Desktop' /v LogPixels /t REG_DWORD /d "$dpi" /f >/dev/null
  wine reg add 'HKCU\Software\Wine\Explorer\Desktops' /v Default \
    /d "$((800 * dpi / 96))x$((560 * dpi / 96))" /f >/dev/null
  wineserver -k
  wineserver -w
  shots_at_dpi=("$bmp_dir")
  if [ "$dpi" -eq 96 ]; then shots_at_dpi=(); fi
  wine "$driver" --dpi "$dpi" "$(winepath -w "$program")" 'E:\U盘𠮷' "${shots_at_dpi[@]}" |
    tr -d '\r' >"$work/sizes-$dpi.txt" || status=$?
done
# Each window as many times larger as the DPI, within the rounding of the dialogs' font (the
# dialog units follow the font's size in whole pixels).
for dpi in 144 192; do
  for dialog in main progress chart; do
    read -r _ width height < <(grep "^$dialog " "$work/sizes-$dpi.txt") || true
    read -r _ width_96 height_96 < <(grep "^$dialog " "$work/sizes-96.txt") || true
    if ! awk -v w="${width:-0}" -v h="${height:-0}" -v w96="${width_96:-0}" \
      -v h96="${height_96:-0}" -v dpi="$dpi" 'BEGIN {
        if (w96 == 0 || h96 == 0) exit 1
        x = w / w96 * 96 / dpi; y = h / h96 * 96 / dpi
        exit !(x > 0.9 && x < 1.1 && y > 0.9 && y < 1.1) }'; then
      echo "FAIL: the $dialog window is ${width:-?}x${height:-?} pixels at $dpi DPI," \
        "${width_96:-?}x${height_96:-?} at 96 DPI" >&2
      status=1
    fi
  done
done
if [ -n "$shots" ]; then
  for bmp in "$work"/bmp/*.bmp; do
    convert "$bmp" "$shots/$(basename "${bmp%.bmp}").png"
  done
fi
exit "$status"
