#!/usr/bin/env bash
# Times listing 128 image disks with one primary and 60 logical partitions
# each: the disk layer alone (list_bench list: probing, blank-disk checks,
# volume list, table reading, partition model with volume probes of all
# 7,808 partitions) and the whole front end (diskformatter-cli list), side
# by side with sfdisk -l and blkid -p over the same sparse images.
# With FORMATTED=1 every partition carries a FAT file system (mkfs.fat
# --offset), so every partition costs a full libblkid probe; otherwise the
# partitions are empty (holes), as on a freshly partitioned disk.
# Usage: [FORMATTED=1] bench/list_bench.sh [BUILD_DIR]   (default: build)
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)
build=${1:-build}
cli="$build/cli/diskformatter-cli"
[ -x "$cli" ] || { echo "build $cli first" >&2; exit 1; }
[ -f "$build/disk/libzt_disk.a" ] || { echo "build zt_disk in $build first" >&2; exit 1; }
command -v hyperfine >/dev/null || { echo "hyperfine is not installed" >&2; exit 1; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
bench="$work/list_bench"
g++ -std=c++20 -O2 -I"$root" bench/list_bench.cpp \
  "$build/disk/libzt_disk.a" "$build/base/libzt_base.a" -lblkid -lmount -o "$bench"

first="$work/disk000.img"
truncate -s 8G "$first"
"$bench" make "$first"
if [ "${FORMATTED:-0}" = 1 ]; then
  command -v mkfs.fat >/dev/null || { echo "mkfs.fat is not installed" >&2; exit 1; }
  mkfs.fat -F 32 --offset=2048 -n PRIMARY "$first" 102400 >/dev/null
  start=206848
  for i in $(seq 60); do
    mkfs.fat -F 16 --offset=$((start + 2048)) -n "L$i" "$first" 32768 >/dev/null
    start=$((start + 2048 + 65536))
  done
fi
images=()
for i in $(seq -w 0 127); do
  img="$work/disk$i.img"
  [ "$img" = "$work/disk000.img" ] || cp --sparse=always "$first" "$img"
  images+=("$img")
done
disks=$(printf -- '--disk %s ' "${images[@]}")

# Sanity: every disk is listed with all its partitions.
"$bench" list "${images[@]}"

hyperfine -N --warmup 2 --min-runs 10 \
  -n "disk layer: list_bench list" "$bench list ${images[*]}" \
  -n "diskformatter-cli list" "$cli $disks list" \
  -n "sfdisk -l" "sfdisk -l ${images[*]}" \
  -n "blkid -p" "blkid -p ${images[*]}"

# list --json against a loop of sfdisk -J over the same files, interleaved
# (the order alternates from round to round; neither side writes or
# flushes): 128 images of one FAT32 primary and 56 FAT16 logical partitions
# (sfdisk's own limit of logicals). JSON=0 skips it, RUNS sets the rounds.
if [ "${JSON:-1}" = 1 ]; then
  command -v mkfs.fat >/dev/null || { echo "mkfs.fat is not installed" >&2; exit 1; }
  jfirst="$work/json000.img"
  truncate -s 8G "$jfirst"
  {
    echo 'label: dos'
    echo 'start=2048, size=204800, type=c'
    echo 'start=206848, type=5'
    for i in $(seq 56); do echo 'size=65536, type=6'; done
  } | sfdisk -q --no-reread --no-tell-kernel "$jfirst"
  sfdisk -d "$jfirst" | awk -F'[=,]' '/start=/ && !/type=5/ { print $2 + 0, $4 + 0 }' |
    while read -r start size; do
      if [ "$start" = 2048 ]; then fat=32; else fat=16; fi
      mkfs.fat -F "$fat" --offset="$start" -n "P$start" "$jfirst" $((size / 2)) >/dev/null 2>&1
    done
  jimages=("$jfirst")
  for i in $(seq -w 1 127); do
    cp --sparse=always "$jfirst" "$work/json$i.img"
    jimages+=("$work/json$i.img")
  done
  jdisks=()
  for img in "${jimages[@]}"; do jdisks+=(--disk "$img"); done
  "$cli" "${jdisks[@]}" list --json | python3 -c '
import json, sys
d = json.load(sys.stdin)
parts = [sum(1 for i in disk["items"] if not i["free"]) for disk in d["disks"]]
assert len(parts) == 128 and set(parts) == {57}, parts
print("list --json: 128 disks of 57 partitions")'
  now() { date +%s%N; }
  cli_ns=()
  sfdisk_ns=()
  run_cli() {
    local t=$(now)
    "$cli" "${jdisks[@]}" list --json >/dev/null
    cli_ns+=($(($(now) - t)))
  }
  run_sfdisk() {
    local t=$(now)
    for img in "${jimages[@]}"; do sfdisk -J "$img"; done >/dev/null
    sfdisk_ns+=($(($(now) - t)))
  }
  run_cli && run_sfdisk  # warm-up, not counted
  cli_ns=() sfdisk_ns=()
  for round in $(seq "${RUNS:-15}"); do
    if [ $((round % 2)) = 1 ]; then run_cli; run_sfdisk; else run_sfdisk; run_cli; fi
  done
  median() { printf '%s\n' "$@" | sort -n | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }
  c=$(median "${cli_ns[@]}")
  s=$(median "${sfdisk_ns[@]}")
  awk -v c="$c" -v s="$s" -v n="${#cli_ns[@]}" 'BEGIN {
    printf "%d interleaved rounds, medians: diskformatter-cli list --json %.1f ms, sfdisk -J loop %.1f ms, ratio %.2f\n",
      n, c / 1e6, s / 1e6, c / s }'
fi
