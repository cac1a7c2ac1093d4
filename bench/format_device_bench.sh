#!/usr/bin/env bash
# FAT32 and NTFS formats on a block device: the whole diskformatter-cli
# format of partition 1 of a loop device over a sparse image of SIZE,
# against mkfs.fat (or mkntfs) on the same partition node, given the layout
# ours made (reserved sectors, sectors per cluster, hidden sectors, no
# alignment; mkntfs: sector and cluster size, partition start).
#
#   bench/format_device_bench.sh [BUILD_DIR] [SIZE]      SIZE like 256G (default)
#   RUNS=7 FS="FAT32" bench/format_device_bench.sh build 2T
#
# Needs root (loop devices). Like with like: both sides end with `sync` of
# the partition node, run from the same bash -c, interleaved by
# bench/interleave.py (RUNS rounds after a warm-up). The loop device and its
# partition are the script's own, made over an image in a private temporary
# directory, and removed at the end.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
size=${2:-256G}
runs=${RUNS:-5}
filesystems=${FS:-"FAT32 NTFS"}
case $build in /*) ;; *) build="$(pwd)/$build" ;; esac
cli="$build/cli/diskformatter-cli"
[ -x "$cli" ] || { echo "build $cli first"; exit 1; }
[ "$(id -u)" = 0 ] || { echo "needs root for loop devices"; exit 1; }
for tool in losetup partx sfdisk mkfs.fat python3; do
  command -v "$tool" >/dev/null || { echo "$tool is not installed"; exit 1; }
done
mkntfs=$(command -v mkntfs || echo /usr/sbin/mkntfs)
tmp=$(mktemp -d "${TMPDIR:-/tmp}/zt-device-bench-XXXXXX")
loop=""
cleanup() {
  if [ -n "$loop" ]; then
    partx -d "$loop" 2>/dev/null || true
    losetup -d "$loop" || true
  fi
  rm -rf "$tmp"
}
trap cleanup EXIT
export XDG_RUNTIME_DIR="$tmp" XDG_CONFIG_HOME="$tmp" DISKFORMATTER_LETTER_ROOT="$tmp/letters"

img="$tmp/disk.img"
truncate -s "$size" "$img"
printf 'label: dos\nstart=2048, type=c\n' | sfdisk -q "$img"
loop=$(losetup --show -f "$img")
# A loop device keeps partitions an earlier user gave it.
partx -d "$loop" 2>/dev/null || true
partx -a "$loop"
part="${loop}p1"
sectors=$(cat "/sys/class/block/$(basename "$part")/size")

for fs in $filesystems; do
  ours="$cli --disk $loop format 1:0 --fs $fs --label BENCH && sync $part"
  # Our layout, read back from the boot sector of one untimed run.
  bash -c "$ours"
  layout=$(python3 - "$part" <<'PY'
import struct, sys
b = open(sys.argv[1], "rb").read(512)
bps, spc, reserved = struct.unpack_from("<HBH", b, 11)
hidden = struct.unpack_from("<I", b, 28)[0]
print(bps, spc, reserved, hidden)
PY
)
  read -r bps spc reserved hidden <<<"$layout"
  if [ "$fs" = NTFS ]; then
    peer="$mkntfs -Q -F -q -s $bps -c $(( bps * spc )) -p $hidden -L BENCH $part && sync $part"
  else
    peer="mkfs.fat -F 32 -S $bps -s $spc -R $reserved -h $hidden -a -n BENCH $part >/dev/null && sync $part"
  fi
  echo "$fs $size on $loop: ours reserved=$reserved spc=$spc hidden=$hidden; peer: $peer"
  python3 bench/interleave.py "$runs" 1 \
    "ours" "" "$ours" \
    "peer" "" "$peer" | tee "$tmp/result.txt"
  python3 - "$tmp/result.txt" "$fs $size device" <<'PY'
import sys
rows = {l.split()[0]: float(l.split()[1]) for l in open(sys.argv[1]) if l.strip()}
print(f"{sys.argv[2]}: ours/peer {rows['ours'] / rows['peer']:.2f} (medians)")
PY
done
echo "(sectors of the partition: $sectors)"
