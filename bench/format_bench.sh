#!/usr/bin/env bash
# Times our formatter (bench/format_bench through CFormat::Format) against
# mkfs.fat -F 32 and mkntfs on the same partition of a sparse image:
# one primary partition from sector 2048 to the end of the disk.
#
#   bench/format_bench.sh [BUILD_DIR] [FS]       FS: FAT32 (default) or NTFS
#   SIZES="1G 32G" RUNS=7 bench/format_bench.sh build FAT32
#
# Like with like:
#  - both sides end with an fsync of their target (format_bench flushes the
#    drive as the apply step does; mkfs.fat and mkntfs fsync);
#  - the peer formats the same partition with the same cluster size and the
#    same layout: for FAT32 mkfs.fat writes at the same offset with the same
#    hidden sectors, geometry, reserved sectors (read from our volume) and
#    no extra alignment, so both have the same FAT size; mkntfs, which has
#    no offset option, formats a file of the partition's size with the same
#    partition start and geometry;
#  - every run starts from a fresh sparse image (untimed), and runs of the
#    two sides alternate (bench/interleave.py), RUNS rounds after a warm-up.
# Ratios are ours / peer from the same rounds; /usr/bin/time -v gives the
# peak resident memory of one run of each. Images live in a private
# temporary directory that is removed at the end.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
fs=${2:-FAT32}
bench="$build/bench/format_bench"
[ -x "$bench" ] || { echo "build $bench first (cmake --build $build --target format_bench)"; exit 1; }
sizes=${SIZES:-"1G 32G 256G 2T"}
runs=${RUNS:-5}
tmp=$(mktemp -d "${TMPDIR:-/tmp}/zt-format-bench-XXXXXX")
trap 'rm -rf "$tmp"' EXIT
img="$tmp/disk.img"
peerimg="$tmp/peer.img"
part="$tmp/part.img"

bytes_of() {
  case "$1" in
    *T) echo $(( ${1%T} * 1024 * 1024 * 1024 * 1024 ));;
    *G) echo $(( ${1%G} * 1024 * 1024 * 1024 ));;
    *M) echo $(( ${1%M} * 1024 * 1024 ));;
  esac
}

# Cluster size the program's "Default" picks for FAT32, as sectors of 512.
fat32_spc() {
  local s=$1
  if   [ "$s" -lt 68544 ]; then echo 8
  elif [ "$s" -lt 133056 ]; then echo 1
  elif [ "$s" -lt 264096 ]; then echo 2
  elif [ "$s" -lt 526176 ]; then echo 4
  elif [ "$s" -lt 16777152 ]; then echo 8
  elif [ "$s" -lt 33554304 ]; then echo 16
  elif [ "$s" -lt 67108608 ]; then echo 32
  elif [ "$s" -lt 268435440 ]; then echo 64
  else echo 128; fi
}

peak_kib() { /usr/bin/time -v "$@" 2>&1 >/dev/null | awk -F: '/Maximum resident/ {gsub(/ /,"",$2); print $2}'; }
# A 16-bit or 32-bit field of the boot sector at sector 2048 of an image.
boot_field() {
  python3 -c 'import struct,sys; f=open(sys.argv[1],"rb"); f.seek(2048*512+int(sys.argv[2])); n=int(sys.argv[3]); print(struct.unpack("<H" if n==2 else "<I", f.read(n))[0])' "$1" "$2" "$3"
}

printf '%-6s %-6s %7s %10s %10s %8s %10s %10s %8s\n' size fs cluster ours_s peer_s ratio ours_KiB peer_KiB ratio
for size in $sizes; do
  total=$(bytes_of "$size")
  sectors=$(( total / 512 ))
  psectors=$(( sectors - 2048 ))
  # An MBR partition holds at most 2^32 - 1 sectors.
  [ "$psectors" -gt 4294967295 ] && psectors=4294967295
  if [ "$fs" = NTFS ]; then
    type=7
  else
    type=c
  fi
  prep_ours="rm -f $img && truncate -s $total $img && echo 'start=2048, size=$psectors, type=$type' | sfdisk -q $img >/dev/null 2>&1"
  prep_peer_mbr="rm -f $peerimg && truncate -s $total $peerimg && echo 'start=2048, size=$psectors, type=$type' | sfdisk -q $peerimg >/dev/null 2>&1"
  if [ "$fs" = NTFS ]; then
    cluster=4096
    ours="$bench $img NTFS $cluster"
    prep_peer="rm -f $part && truncate -s $(( psectors * 512 )) $part"
    peer="mkntfs -q -f -F -s 512 -c $cluster -p 2048 -H 255 -S 63 $part"
  else
    spc=$(fat32_spc "$psectors")
    cluster=$(( spc * 512 ))
    ours="$bench $img FAT32 $cluster"
    # Our layout once, to give mkfs.fat the same reserved area.
    bash -c "$prep_ours"
    ours_kib=$(peak_kib $ours)
    reserved=$(boot_field "$img" 14 2)
    prep_peer="$prep_peer_mbr"
    peer="mkfs.fat -F 32 -s $spc -S 512 -a -R $reserved -h 2048 -g 255/63 --offset 2048 $peerimg $(( psectors / 2 ))"
    bash -c "$prep_peer"
    peak_kib $peer >/dev/null
    ours_fat=$(boot_field "$img" 36 4)
    peer_fat=$(boot_field "$peerimg" 36 4)
    [ "$ours_fat" = "$peer_fat" ] || echo "note: FAT sizes differ at $size: ours $ours_fat, mkfs.fat $peer_fat sectors" >&2
  fi
  result=$(python3 bench/interleave.py "$runs" 1 ours "$prep_ours" "$ours" peer "$prep_peer" "$peer")
  ours_s=$(awk '$1=="ours" {print $2}' <<<"$result")
  peer_s=$(awk '$1=="peer" {print $2}' <<<"$result")
  bash -c "$prep_ours"
  ours_kib=$(peak_kib $ours)
  bash -c "$prep_peer"
  peer_kib=$(peak_kib $peer)
  printf '%-6s %-6s %7s %10.4f %10.4f %8.2f %10s %10s %8.2f\n' "$size" "$fs" "$cluster" "$ours_s" "$peer_s" \
    "$(python3 -c "print($ours_s/$peer_s)")" "$ours_kib" "$peer_kib" \
    "$(python3 -c "print($ours_kib/$peer_kib)")"
done
