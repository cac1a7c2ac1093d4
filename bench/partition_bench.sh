#!/usr/bin/env bash
# Times listing a disk whose MBR chains 56 logical partitions: our listing
# (diskformatter-cli list: table reader, partition model, volume probes)
# against sfdisk -d and fdisk -l on the same sparse image, side by side:
# the same file, nothing written, a warm page cache for all, runs
# alternating between the commands (bench/interleave.py, RUNS rounds after
# a warm-up). Ratios are ours / sfdisk -d from the same rounds.
# Usage: [RUNS=30] bench/partition_bench.sh [BUILD_DIR]   (default: build)
set -euo pipefail
cd "$(dirname "$0")/.."
source bench/ratio_table.sh
build=${1:-build}
cli="$build/cli/diskformatter-cli"
[ -x "$cli" ] || { echo "build $cli first" >&2; exit 1; }
command -v sfdisk >/dev/null || { echo "sfdisk is not installed" >&2; exit 1; }
runs=${RUNS:-30}

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
img="$work/logicals.img"
truncate -s 4G "$img"
{
  echo "label: dos"
  echo "start=2048, size=204800, type=c"
  echo "start=206848, type=f"
  for _ in $(seq 56); do echo "size=65536, type=83"; done
} | sfdisk -q --no-reread --no-tell-kernel "$img"

export XDG_RUNTIME_DIR="$work/run"
mkdir -p "$XDG_RUNTIME_DIR"
result=$(python3 bench/interleave.py "$runs" 3 \
  ours "" "$cli --disk $img list >/dev/null" \
  sfdisk "" "sfdisk -d $img >/dev/null" \
  fdisk "" "fdisk -l $img >/dev/null")
ratio_table "$result" sfdisk "ours=diskformatter-cli list" "sfdisk=sfdisk -d" "fdisk=fdisk -l"
