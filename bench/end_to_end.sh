#!/usr/bin/env bash
# A whole write-and-verify run against fio on the same file system, in one invocation:
#   - the disk that holds the repository (a directory under build/),
#   - a RAM-backed loop device: a file in /dev/shm attached with --direct-io=on, ext4.
# For each, RUNS times: fio writes a new file of SIZE MiB in blocks of 1 MiB past the cache and
# reads it back, with psync at one transfer in flight and io_uring at 4 and at 16; it writes a
# new file once more at io_uring 4 without laying it out first (fio lays out its file with
# fallocate: its writes then never extend the file, where a test file grows with every write),
# and once more so in writes of 16 MiB, one at a time, as kestrum-cli's largest writes go;
# read_and_touch reads a file as a plain loop does, and again with 4 reads in flight, and reads
# every byte once, as any check must;
# then kestrum-cli writes and verifies SIZE MiB, and where KESTRUM_BEFORE names the kestrum-cli of
# an earlier build, that one too, in turn. Prints every figure, then the median, minimum and
# maximum of each, the ratio of kestrum-cli's medians to the best of fio's (the medium's speed)
# and of its write to the growing file's, and kestrum-cli's peak resident memory. Needs root for
# the loop device.
# Usage: [KESTRUM_BEFORE=OLD/kestrum-cli] bench/end_to_end.sh [RUNS] [DISK_SIZE_MB] [RAM_SIZE_MB]
set -euo pipefail
cd "$(dirname "$0")/.."
runs=${1:-5}
disk_mb=${2:-2048}
ram_mb=${3:-3072}

source scripts/install-packages.sh
cmake --preset release -DKESTRUM_BUILD_BENCH=ON >/dev/null
cmake --build --preset release --target kestrum-cli read_and_touch >/dev/null
cli=build/release/cli/kestrum-cli
before=${KESTRUM_BEFORE:-}
touch_read=build/release/bench/read_and_touch

work=$(mktemp -d "$PWD/build/end-to-end.XXXXXX")
loop=""
cleanup() {
  if mountpoint -q "$work/ram" 2>/dev/null; then umount "$work/ram"; fi
  if [ -n "$loop" ]; then losetup -d "$loop"; fi
  rm -f /dev/shm/kestrum-end-to-end.img
  rm -rf "$work"
}
trap cleanup EXIT

now() { date +%s%N; }
# Bytes per second of SIZE MiB in the nanoseconds between two stamps.
rate() { awk -v mb="$1" -v ns="$(($3 - $2))" 'BEGIN { printf "%.0f", mb * 1048576 / (ns / 1e9) }'; }
json_field() { sed -n "s/^  \"$2\": \([0-9]*\).*/\1/p" "$1"; }  # a field of the result, not of its map
gb() { awk -v b="$1" 'BEGIN { printf "%.2f", b / 1e9 }'; }
stats() {  # median min max of the numbers given
  printf '%s\n' "$@" | sort -n | awk '{ v[NR] = $1 } END {
    m = (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2; print m, v[1], v[NR] }'
}

# The transfers fio is measured with: engine and transfers in flight. psync at 1 is what a plain
# loop of reads or writes gives; io_uring at 4 and 16 what the device gives with more in flight.
fio_shapes=("psync 1" "io_uring 4" "io_uring 16")

# Bytes per second of fio's job: direction (write or read), engine, depth, file, size in MiB,
# further options. A write makes the file anew.
fio_rate() {
  if [ "$1" = write ]; then rm -f "$4"; fi
  fio --name=medium --filename="$4" --size="$5M" --bs=1M --direct=1 --rw="$1" --ioengine="$2" \
    --iodepth="$3" "${@:6}" --output-format=json |
    /usr/bin/python3 -c 'import json, sys; print(json.load(sys.stdin)["jobs"][0][sys.argv[1]]["bw_bytes"])' "$1"
}

measure() {  # name directory size_mb
  local name=$1 dir=$2 mb=$3
  local -A fio_w=() fio_r=()
  local g_w=() g16_w=() t_r=() t4_r=() k_w=() k_r=() b_w=() b_r=() peak=0 before_peak=0
  for run in $(seq "$runs"); do
    local line="" shape
    for shape in "${fio_shapes[@]}"; do
      read -r engine depth <<<"$shape"
      local w r
      w=$(fio_rate write "$engine" "$depth" "$dir/fio.bin" "$mb")
      r=$(fio_rate read "$engine" "$depth" "$dir/fio.bin" "$mb")
      fio_w[$shape]+="$w "
      fio_r[$shape]+="$r "
      line+="$(printf 'fio %s write %s, read %s; ' "$shape" "$(gb "$w")" "$(gb "$r")")"
    done
    t_r+=("$("$touch_read" "$dir/fio.bin")")
    t4_r+=("$("$touch_read" "$dir/fio.bin" 4)")
    g_w+=("$(fio_rate write io_uring 4 "$dir/fio.bin" "$mb" --fallocate=none)")
    g16_w+=("$(fio_rate write psync 1 "$dir/fio.bin" "$mb" --fallocate=none --bs=16M)")
    line+="$(printf 'fio io_uring 4 growing write %s, psync 16 MiB %s; ' "$(gb "${g_w[-1]}")" \
      "$(gb "${g16_w[-1]}")")"
    rm -f "$dir/fio.bin"

    local rss
    if [ -n "$before" ]; then
      /usr/bin/time -f %M -o "$work/rss" "$before" --size "$mb" --json "$work/result.json" \
        "$dir" >/dev/null
      rm -f "$dir"/*.kst
      b_w+=("$(json_field "$work/result.json" writeBytesPerSecond)")
      b_r+=("$(json_field "$work/result.json" readBytesPerSecond)")
      rss=$(cat "$work/rss")
      [ "$rss" -gt "$before_peak" ] && before_peak=$rss
      line+="$(printf 'before write %s, read %s; ' "$(gb "${b_w[-1]}")" "$(gb "${b_r[-1]}")")"
    fi
    /usr/bin/time -f %M -o "$work/rss" "$cli" --size "$mb" --json "$work/result.json" "$dir" \
      >/dev/null
    rm -f "$dir"/*.kst
    k_w+=("$(json_field "$work/result.json" writeBytesPerSecond)")
    k_r+=("$(json_field "$work/result.json" readBytesPerSecond)")
    rss=$(cat "$work/rss")
    [ "$rss" -gt "$peak" ] && peak=$rss
    printf '%-5s run %d: %sread and touch %s, 4 in flight %s; kestrum write %s, read %s GB/s\n' \
      "$name" "$run" "$line" "$(gb "${t_r[-1]}")" "$(gb "${t4_r[-1]}")" "$(gb "${k_w[-1]}")" \
      "$(gb "${k_r[-1]}")"
  done
  echo "$name, $mb MiB, $runs runs (GB/s: median, min, max):"
  local best_w=0 best_r=0 shape
  for shape in "${fio_shapes[@]}"; do
    read -r m min max <<<"$(stats ${fio_w[$shape]})"
    printf '  fio %-12s write %6s %6s %6s\n' "$shape" "$(gb "$m")" "$(gb "$min")" "$(gb "$max")"
    best_w=$(awk -v a="$m" -v b="$best_w" 'BEGIN { print (a > b) ? a : b }')
    read -r m min max <<<"$(stats ${fio_r[$shape]})"
    printf '  fio %-12s read  %6s %6s %6s\n' "$shape" "$(gb "$m")" "$(gb "$min")" "$(gb "$max")"
    best_r=$(awk -v a="$m" -v b="$best_r" 'BEGIN { print (a > b) ? a : b }')
  done
  read -r gwm gwmin gwmax <<<"$(stats "${g_w[@]}")"
  printf '  fio io_uring 4 growing file write %6s %6s %6s\n' "$(gb "$gwm")" "$(gb "$gwmin")" \
    "$(gb "$gwmax")"
  read -r g16m g16min g16max <<<"$(stats "${g16_w[@]}")"
  printf '  fio psync 16 MiB growing file write %6s %6s %6s\n' "$(gb "$g16m")" "$(gb "$g16min")" \
    "$(gb "$g16max")"
  read -r kwm kwmin kwmax <<<"$(stats "${k_w[@]}")"
  read -r krm krmin krmax <<<"$(stats "${k_r[@]}")"
  read -r trm trmin trmax <<<"$(stats "${t_r[@]}")"
  read -r t4m t4min t4max <<<"$(stats "${t4_r[@]}")"
  printf '  kestrum write     %6s %6s %6s   ratio to fio at its best %.3f, to the growing file %.3f\n' \
    "$(gb "$kwm")" "$(gb "$kwmin")" "$(gb "$kwmax")" \
    "$(awk -v a="$kwm" -v b="$best_w" 'BEGIN { print a / b }')" \
    "$(awk -v a="$kwm" -v b="$gwm" 'BEGIN { print a / b }')"
  printf '  read + touch      %6s %6s %6s\n' "$(gb "$trm")" "$(gb "$trmin")" "$(gb "$trmax")"
  printf '  read + touch, 4   %6s %6s %6s\n' "$(gb "$t4m")" "$(gb "$t4min")" "$(gb "$t4max")"
  printf '  kestrum read      %6s %6s %6s   ratio to fio at its best %.3f, to read + touch at 4 %.3f\n' \
    "$(gb "$krm")" "$(gb "$krmin")" "$(gb "$krmax")" \
    "$(awk -v a="$krm" -v b="$best_r" 'BEGIN { print a / b }')" \
    "$(awk -v a="$krm" -v b="$t4m" 'BEGIN { print a / b }')"
  printf '  kestrum-cli peak resident memory: %.1f MiB\n' "$(awk -v k="$peak" 'BEGIN { print k / 1024 }')"
  if [ -n "$before" ]; then
    read -r bwm bwmin bwmax <<<"$(stats "${b_w[@]}")"
    read -r brm brmin brmax <<<"$(stats "${b_r[@]}")"
    printf '  before: write %6s %6s %6s, read %6s %6s %6s, peak resident memory %.1f MiB\n' \
      "$(gb "$bwm")" "$(gb "$bwmin")" "$(gb "$bwmax")" "$(gb "$brm")" "$(gb "$brmin")" \
      "$(gb "$brmax")" "$(awk -v k="$before_peak" 'BEGIN { print k / 1024 }')"
  fi
}

mkdir -p "$work/disk"
measure disk "$work/disk" "$disk_mb"

if [ "$(id -u)" -ne 0 ]; then
  echo "ram: skipped, the loop device needs root"
  exit 0
fi
# Allocated up front, so that no run pays for the memory's first touch.
fallocate -l "$((ram_mb + 512))M" /dev/shm/kestrum-end-to-end.img
loop=$(losetup --find --show --direct-io=on /dev/shm/kestrum-end-to-end.img)
mkfs.ext4 -q -m 0 "$loop"
mkdir -p "$work/ram"
mount "$loop" "$work/ram"
measure ram "$work/ram" "$ram_mb"
