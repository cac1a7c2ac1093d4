#!/usr/bin/env bash
# Times listing 128 image disks with one primary and 56 logical partitions
# each (7,296 partitions): the disk layer alone (list_bench list: probing,
# blank-disk checks, volume list, table reading, partition model with the
# volume probe and space figures of every partition) and the whole front
# end (diskformatter-cli list and list --json), against a loop of sfdisk -J
# over the same sparse images.
#
# By default every partition carries a file system (FORMATTED=1): FAT32 on
# the primary, FAT16 on the logicals (mkfs.fat --offset), so every partition
# costs a full probe and a count of its free space (FSInfo on FAT32, the FAT
# on FAT16). FORMATTED=0 leaves them empty (holes), as on a freshly
# partitioned disk.
#
# Like with like: every command reads the same 128 files; nothing is
# written, so nothing is flushed; the page cache is warm for all sides alike
# (a warm-up round first); runs alternate between the commands
# (bench/interleave.py, RUNS rounds). The sfdisk loop reads the tables only;
# ours reads the tables and also probes and measures every volume, so the
# ratio is an upper bound of the table-reading cost. Ratios are ours /
# sfdisk from the same rounds.
# Usage: [FORMATTED=0] [RUNS=10] bench/list_bench.sh [BUILD_DIR]   (default: build)
set -euo pipefail
cd "$(dirname "$0")/.."
source bench/ratio_table.sh
root=$(pwd)
build=${1:-build}
runs=${RUNS:-10}
cli="$build/cli/diskformatter-cli"
[ -x "$cli" ] || { echo "build $cli first" >&2; exit 1; }
[ -x "$build/bench/list_bench" ] || { echo "build list_bench in $build first" >&2; exit 1; }
command -v sfdisk >/dev/null || { echo "sfdisk is not installed" >&2; exit 1; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
bench="$build/bench/list_bench"

first="$work/disk000.img"
truncate -s 8G "$first"
"$bench" make "$first"
if [ "${FORMATTED:-1}" = 1 ]; then
  command -v mkfs.fat >/dev/null || { echo "mkfs.fat is not installed" >&2; exit 1; }
  mkfs.fat -F 32 --offset=2048 -n PRIMARY "$first" 102400 >/dev/null 2>&1
  start=206848
  for i in $(seq 56); do
    mkfs.fat -F 16 --offset=$((start + 2048)) -n "L$i" "$first" 32768 >/dev/null 2>&1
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
export XDG_RUNTIME_DIR="$work/run"
mkdir -p "$XDG_RUNTIME_DIR"

# Sanity: every disk is listed with all its partitions, and sfdisk reads
# every table.
"$bench" list "${images[@]}"
echo "sfdisk -J reads $(sfdisk -J "$first" | grep -c '"node"') table entries of each disk (the extended one included)"

result=$(python3 bench/interleave.py "$runs" 1 \
  layer "" "$bench list ${images[*]} >/dev/null" \
  list "" "$cli $disks list >/dev/null" \
  json "" "$cli $disks list --json >/dev/null" \
  sfdisk "" "for i in ${images[*]}; do sfdisk -J \$i; done >/dev/null")
ratio_table "$result" sfdisk "layer=disk layer: list_bench list" "list=diskformatter-cli list" \
  "json=diskformatter-cli list --json" "sfdisk=sfdisk -J loop (128 processes)"
