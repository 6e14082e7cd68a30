#!/bin/bash
# What the quick probe costs: runs kestrum-cli --probe on a sound device (a loop device over a
# sparse image file of each size given, in GiB) and prints the bytes it wrote and read, and the
# time they take on a medium that writes 20 MB/s and reads 40 MB/s. Needs root and loop devices.
# Usage: bench/probe_cost.sh BUILD_DIR [GIB ...]   (default sizes: 1 16 256)
set -euo pipefail
build=${1:?usage: $0 BUILD_DIR [GIB ...]}
shift
sizes=("$@")
[ $# -eq 0 ] && sizes=(1 16 256)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export XDG_STATE_HOME=$work/state
printf '%8s %14s %14s %10s\n' "GiB" "bytes written" "bytes read" "seconds"
for gib in "${sizes[@]}"; do
  truncate -s "${gib}G" "$work/image"
  device=$(losetup --find --show "$work/image")
  "$build/cli/kestrum-cli" --probe "$device" --json "$work/result.json" >/dev/null || true
  losetup -d "$device"
  rm -f "$work/image"
  python3 - "$work/result.json" "$gib" <<'PY'
import json, sys
probe = json.load(open(sys.argv[1]))["probe"]
w, r = probe["bytesWritten"], probe["bytesRead"]
print("%8s %14d %14d %10.1f" % (sys.argv[2], w, r, w / 20e6 + r / 40e6))
PY
done
