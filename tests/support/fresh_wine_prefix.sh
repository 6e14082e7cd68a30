#!/usr/bin/env bash
# Sourced by the Windows tests that make a Wine prefix of their own, with WINEPREFIX set and
# WINE_LOG naming the file that takes what Wine prints while the prefix is made. From then on a
# step of the test that fails says which, with that output.
trap 'echo "FAIL: line $LINENO: $BASH_COMMAND exited with $?" >&2; cat "$WINE_LOG" >&2 2>/dev/null' ERR

# Makes $WINEPREFIX anew. Wine finds a prefix's server by the folder's device and inode: a server
# left running for a folder since deleted, whose inode the new one reuses, is ended first.
make_wine_prefix() {
  rm -rf "$WINEPREFIX"
  mkdir "$WINEPREFIX"
  wineserver -k 2>/dev/null || true
  wineserver -w
  wineboot -i </dev/null >>"$WINE_LOG" 2>&1
}

# make_wine_prefix, tried a second time where the first fails (it once did in CI, for reasons of
# Wine's own while the machine was busy), showing what the first printed.
fresh_wine_prefix() {
  if make_wine_prefix; then return 0; fi
  echo "note: making the Wine prefix failed once; Wine printed:" >&2
  cat "$WINE_LOG" >&2
  # Returned, not left to set -e: that would end the test inside the function, without the trap.
  make_wine_prefix || { echo "making the Wine prefix failed twice" >&2 && return 1; }
}
