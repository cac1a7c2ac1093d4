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
