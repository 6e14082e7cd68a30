#!/usr/bin/env bash
# The Windows downloads as a user gets them, under Wine in a prefix of its own: the programs in
# the zip and the installer carry the icon and a version resource naming VERSION (and kestrum.exe
# its manifest); the zip unpacks to both programs, the manual pages as HTML and README, and its
# kestrum-cli.exe runs. The installer, silently (/S), for all users and for the user alone, in
# the languages that choose its texts: it lays the files down and the Start menu's shortcuts
# (the manual's named in the language of the system), registers its uninstaller with the
# version, and the installed kestrum-cli.exe tells its version and tests a scratch folder; the
# uninstall command it registered removes the files, the shortcuts and the key.
# Usage: windows_package_test.sh SETUP_EXE ZIP VERSION WORK_DIR
set -euo pipefail
# Wine takes only absolute paths for its prefix.
setup=$(realpath "$1") zip=$(realpath "$2") version=$3 work=$(realpath -m "$4")
rm -rf "$work"
mkdir -p "$work"
export WINEPREFIX=$work/prefix WINEDEBUG=-all WINEDLLOVERRIDES="winemenubuilder.exe=d"
trap 'wineserver -k 2>/dev/null || true' EXIT
WINE_LOG=$work/wine.log
# shellcheck source-path=SCRIPTDIR source=../support/fresh_wine_prefix.sh
source "$(dirname "$0")/../support/fresh_wine_prefix.sh"
failures=0
fail() {
  echo "FAIL: $*" >&2
  failures=$((failures + 1))
}

# What the zip and an installation hold, besides the uninstaller.
files=(kestrum.exe kestrum-cli.exe README.txt manual/kestrum.html manual/kestrum-cli.html)
# The files below a folder, one a line, sorted.
listing() { (cd "$1" && find . -type f | sed 's|^\./||' | LC_ALL=C sort); }
expected() { printf '%s\n' "$@" | LC_ALL=C sort; }
wine_out() { wine "$@" </dev/null 2>/dev/null | tr -d '\r'; }

# The value NAME of the installation's key, and whether the shortcut LINK starts TARGET.
value() {
  wine_out reg query "$key" /v "$1" |
    awk -v name="$1" '$1 == name { $1 = $2 = ""; sub(/^ +/, ""); print }'
}
shortcut() {
  strings "$menu/$1" | grep -qxF "$2" || fail "the shortcut $1 does not start $2"
}

# True once nothing of the installation is left, waiting for the uninstaller: it runs from a
# copy of itself, which it starts and leaves.
removed() {
  for _ in $(seq 50); do
    if [ ! -e "$programs" ] && [ ! -e "$menu" ] && ! wine reg query "$key" </dev/null >/dev/null 2>&1
    then
      return 0
    fi
    sleep 0.2
  done
  return 1
}

# One server and the prefix's services for the whole test, started apart from its output, once
# the server that made the prefix has ended.
fresh_wine_prefix
wineserver -w
wineserver -p </dev/null >>"$WINE_LOG" 2>&1 || true  # a service may have started one already
wine cmd /c exit </dev/null >>"$WINE_LOG" 2>&1
drive_c=$WINEPREFIX/drive_c

mkdir "$work/portable"
(cd "$work/portable" && cmake -E tar xf "$zip") || fail "$zip does not unpack"
if ! diff <(expected "${files[@]}") <(listing "$work/portable"); then
  fail "the zip holds other files than these (above)"
fi
/usr/bin/python3 "$(dirname "$0")/windows_resources.py" "$version" --manifest \
  "$work/portable/kestrum.exe" "$work/portable/kestrum-cli.exe" "$setup" ||
  fail "resources (above)"
if [ "$(wine_out "$work/portable/kestrum-cli.exe" --version)" != "kestrum-cli $version" ]; then
  fail "the zip's kestrum-cli.exe does not tell its version"
fi
for page in kestrum kestrum-cli; do
  grep -q "<title>${page^^}(1)</title>" "$work/portable/manual/$page.html" ||
    fail "manual/$page.html is not the page $page(1)"
done

# The languages that choose the installer's texts, made for Wine apart from the system's (once:
# they take a while).
export LOCPATH=$work/../locales
for locale in zh_TW zh_HK; do
  if [ ! -d "$LOCPATH/$locale.UTF-8" ]; then
    mkdir -p "$LOCPATH"
    localedef -i "$locale" -f UTF-8 "$LOCPATH/$locale.UTF-8"
  fi
done

simplified="Kestrum 使用手册.lnk" traditional="Kestrum 使用手冊.lnk"
user=$(id -un)
# Mode, language of the system, the name of the manual's shortcut.
cases=(
  "AllUsers C.UTF-8 $simplified"
  "CurrentUser zh_TW.UTF-8 $traditional"
  "AllUsers zh_HK.UTF-8 $traditional"
)
for case in "${cases[@]}"; do
  read -r mode language manual <<<"$case"
  what="the installation for $mode in $language"
  if [ "$mode" = AllUsers ]; then
    key='HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall\Kestrum'
    programs_windows='C:\Program Files\Kestrum'
    menu="$drive_c/ProgramData/Microsoft/Windows/Start Menu/Programs/Kestrum"
  else
    key='HKCU\Software\Microsoft\Windows\CurrentVersion\Uninstall\Kestrum'
    programs_windows="C:\\users\\$user\\AppData\\Local\\Programs\\Kestrum"
    menu="$drive_c/users/$user/AppData/Roaming/Microsoft/Windows/Start Menu/Programs/Kestrum"
  fi
  programs=$(winepath -u "$programs_windows" 2>/dev/null)

  if ! LANG=$language wine "$setup" /S "/$mode" </dev/null >/dev/null 2>&1; then
    fail "$what failed"
    continue
  fi
  if ! diff <(expected "${files[@]}" uninstall.exe) <(listing "$programs"); then
    fail "$what laid down other files than these in $programs_windows (above)"
  fi
  if ! diff <(expected Kestrum.lnk "$manual") <(listing "$menu"); then
    fail "$what made other shortcuts than these (above)"
  fi
  shortcut Kestrum.lnk "$programs_windows\\kestrum.exe"
  shortcut "$manual" "$programs_windows\\manual\\kestrum.html"

  for expected_value in "DisplayName Kestrum" "DisplayVersion $version" \
    "DisplayIcon $programs_windows\\kestrum.exe,0" \
    "UninstallString \"$programs_windows\\uninstall.exe\" /$mode"; do
    name=${expected_value%% *}
    if [ "$(value "$name")" != "${expected_value#* }" ]; then
      fail "$what registered $name as '$(value "$name")', not '${expected_value#* }'"
    fi
  done
  [ -n "$(value Publisher)" ] || fail "$what registered no Publisher"
  size_kib=$(($(du -b -c "$programs"/* "$programs"/manual/* | tail -1 | cut -f1) / 1024))
  estimated=$(($(value EstimatedSize)))
  if [ "$estimated" -lt $((size_kib - 8)) ] || [ "$estimated" -gt $((size_kib + 8)) ]; then
    fail "$what estimated its size as $estimated KiB, not $size_kib KiB"
  fi

  cli="$programs_windows\\kestrum-cli.exe"
  if [ "$(wine_out "$cli" --version)" != "kestrum-cli $version" ]; then
    fail "the installed kestrum-cli.exe does not tell its version"
  fi
  rm -rf "$drive_c/scratch"
  mkdir "$drive_c/scratch"
  status=0
  wine "$cli" --size 2 'C:\scratch' </dev/null >"$work/run.txt" 2>&1 || status=$?
  if [ "$status" -ne 0 ]; then
    fail "the installed kestrum-cli.exe exits with $status from a run of 2 MByte:"
    cat "$work/run.txt" >&2
  fi

  # As "Apps" removes it: its uninstall command, silently.
  uninstall=$(value UninstallString)
  uninstaller=${uninstall#\"}
  uninstaller=${uninstaller%%\"*}
  # shellcheck disable=SC2086  # the command's arguments, one word each
  wine "$uninstaller" ${uninstall##*\"} /S </dev/null >/dev/null 2>&1 ||
    fail "the uninstall of $what failed"
  if ! removed; then
    [ ! -e "$programs" ] || fail "the uninstall of $what leaves $(listing "$programs")"
    [ ! -e "$menu" ] || fail "the uninstall of $what leaves the shortcuts $(listing "$menu")"
    fail "the uninstall of $what leaves the key $key, or some of the above"
  fi
done

if [ "$failures" -ne 0 ]; then exit 1; fi
echo "the installer and the zip hold and do what they should"
