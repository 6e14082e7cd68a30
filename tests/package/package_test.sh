#!/usr/bin/env bash
# Builds the Debian package from this build tree with cpack and checks it as a user gets it:
# its files, all below /usr; its control fields, with the libraries that dpkg-shlibdeps found;
# kestrum-cli run from the unpacked package; its metainfo and desktop entry validated, and the
# icon that the entry names present.
# Usage: package_test.sh BUILD_DIR VERSION
set -euo pipefail
build=$1 version=$2
work=$build/package_test
rm -rf "$work"
mkdir -p "$work"
failures=0
fail() {
  echo "FAIL: $*" >&2
  failures=$((failures + 1))
}

if ! cpack -G DEB --config "$build/CPackConfig.cmake" -B "$work" >"$work/cpack.log" 2>&1; then
  cat "$work/cpack.log" >&2
  echo "FAIL: cpack could not build the package" >&2
  exit 1
fi
arch=$(dpkg --print-architecture)
deb=$work/kestrum_${version}_$arch.deb
if [ ! -f "$deb" ]; then
  echo "FAIL: no $deb; cpack made:" >&2
  ls "$work" >&2
  exit 1
fi

dpkg-deb --contents "$deb" | awk '{ print $6 }' >"$work/contents"
for file in usr/bin/kestrum usr/bin/kestrum-cli usr/share/applications/kestrum.desktop \
  usr/share/icons/hicolor/scalable/apps/kestrum.svg usr/share/man/man1/kestrum.1.gz \
  usr/share/man/man1/kestrum-cli.1.gz usr/share/metainfo/io.kestrum.kestrum.metainfo.xml; do
  grep -qxF "./$file" "$work/contents" || fail "the package lacks /$file"
done
if grep -v '^\./usr/' "$work/contents" >&2; then
  fail "the package has files outside /usr (above)"
fi

field() { dpkg-deb --field "$deb" "$1"; }
[ "$(field Package)" = kestrum ] || fail "Package: $(field Package)"
[ "$(field Version)" = "$version" ] || fail "Version: $(field Version), not $version"
[ "$(field Architecture)" = "$arch" ] || fail "Architecture: $(field Architecture), not $arch"
# The libraries with a version are what dpkg-shlibdeps found in the binaries; the plugins are
# named by hand.
field Depends | tr ',' '\n' | sed 's/^ *//' >"$work/depends"
for dependency in 'libc6 (>= ' 'libqt6widgets6 (>= ' 'libqt6svg6$' 'qt6-qpa-plugins$'; do
  grep -q "^$dependency" "$work/depends" || fail "Depends lacks ${dependency%\$}: $(field Depends)"
done

[ "$(field Recommends)" = "fonts-noto-cjk, qt6-translations-l10n" ] ||
  fail "Recommends: $(field Recommends)"

root=$work/root
dpkg-deb -x "$deb" "$root"
printed=$("$root/usr/bin/kestrum-cli" --version) || fail "kestrum-cli --version failed"
[ "$printed" = "kestrum-cli $version" ] || fail "kestrum-cli --version printed '$printed'"

# The metainfo, with its launchable desktop entry looked up in the same tree, names this version.
grep -q "<release version=\"$version\"" "$root/usr/share/metainfo/io.kestrum.kestrum.metainfo.xml" ||
  fail "the metainfo names no release $version"
if ! report=$(appstreamcli validate-tree --no-net --strict "$root" 2>&1); then
  fail "appstreamcli validate-tree: $report"
fi
desktop=$root/usr/share/applications/kestrum.desktop
if ! report=$(desktop-file-validate "$desktop") || [ -n "$report" ]; then
  fail "desktop-file-validate: $report"
fi
icon=$(sed -n 's/^Icon=//p' "$desktop")
if ! compgen -G "$root/usr/share/icons/hicolor/*/apps/$icon.*" >/dev/null; then
  fail "no icon '$icon' in the package, which the desktop entry names"
fi

if [ "$failures" -ne 0 ]; then exit 1; fi
echo "$deb holds what it should"
