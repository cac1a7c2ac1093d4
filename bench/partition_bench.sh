#!/usr/bin/env bash
# Times listing a disk whose MBR chains 56 logical partitions: our listing
# (diskformatter-cli list: table reader, partition model, volume probes)
# against sfdisk -d and fdisk -l on the same sparse image, side by side.
# Usage: bench/partition_bench.sh [BUILD_DIR]   (default: build)
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
cli="$build/cli/diskformatter-cli"
[ -x "$cli" ] || { echo "build $cli first" >&2; exit 1; }
command -v hyperfine >/dev/null || { echo "hyperfine is not installed" >&2; exit 1; }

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

hyperfine -N --warmup 3 --min-runs 30 \
  -n "diskformatter-cli list" "$cli --disk $img list" \
  -n "sfdisk -d" "sfdisk -d $img" \
  -n "fdisk -l" "fdisk -l $img"
