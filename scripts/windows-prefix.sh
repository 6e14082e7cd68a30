#!/usr/bin/env bash
# The Wine prefix of the Windows build, build/windows/wineprefix (never ~/.wine), made if it is
# missing, with one wine server and the prefix's own services started for the whole run. Sourced
# by build-windows.sh and package-windows.sh from the repository's top directory; the caller's
# EXIT trap calls windows_prefix_stop.
export WINEPREFIX="$PWD/build/windows/wineprefix"
export WINEDEBUG=-all
export WINEDLLOVERRIDES="winemenubuilder.exe=d"  # no menu entries or file associations

windows_prefix_stop() {
  wineserver -k 2>/dev/null || true
}

# The server and the services start apart from the tests' and the build's output: a service
# started by a test would inherit its pipes and hold them open. The prefix is made first (its
# server then ends by itself), since the server needs it.
mkdir -p "$(dirname "$WINEPREFIX")"
if [ ! -d "$WINEPREFIX" ]; then
  wine cmd /c exit </dev/null >/dev/null 2>&1
  wineserver -w
fi
wineserver -p </dev/null >/dev/null 2>&1 || true  # one may be running already
wine cmd /c exit </dev/null >/dev/null 2>&1
