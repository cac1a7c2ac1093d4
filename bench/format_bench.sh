#!/usr/bin/env bash
# Times our formatter (bench/format_bench through CFormat::Format) against
# mkfs.fat -F 32 and mkntfs on the same partition of a sparse image:
# one primary partition from sector 2048 to the end of the disk.
#
#   bench/format_bench.sh [BUILD_DIR] [FS]       FS: FAT32 (default) or NTFS
#   SIZES="1G 32G" bench/format_bench.sh build-fat FAT32
#
# hyperfine takes the median of at least 5 runs, each on a fresh image
# (--prepare); /usr/bin/time -v gives the peak resident memory of one run.
# Figures are printed as ratios ours / peer. Images live in a private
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

median() {  # hyperfine JSON -> median seconds
  python3 -c 'import json,sys; print(json.load(open(sys.argv[1]))["results"][0]["median"])' "$1"
}

printf '%-6s %-6s %12s %12s %8s %10s %10s %8s\n' size fs ours_s peer_s ratio ours_KiB peer_KiB ratio
for size in $sizes; do
  total=$(bytes_of "$size")
  sectors=$(( total / 512 ))
  psectors=$(( sectors - 2048 ))
  # An MBR partition holds at most 2^32 - 1 sectors.
  [ "$psectors" -gt 4294967295 ] && psectors=4294967295
  prep_mbr="rm -f $img && truncate -s $total $img && echo 'start=2048, size=$psectors, type=c' | sfdisk -q $img >/dev/null"
  if [ "$fs" = NTFS ]; then
    spc=8
    ours="$bench $img NTFS 4096"
    # mkntfs has no offset option: it formats a file the size of the partition.
    prep_peer="rm -f $part && truncate -s $(( psectors * 512 )) $part"
    peer="mkntfs -q -f -F -s 512 -c 4096 -p 2048 -H 255 -S 63 $part"
  else
    spc=$(fat32_spc "$psectors")
    ours="$bench $img FAT32 $(( spc * 512 ))"
    prep_peer="$prep_mbr"
    peer="mkfs.fat -F 32 -s $spc -S 512 --offset 2048 $img $(( psectors / 2 ))"
  fi
  hyperfine -w 1 -r "$runs" --prepare "$prep_mbr" --export-json "$tmp/ours.json" "$ours" >/dev/null
  hyperfine -w 1 -r "$runs" --prepare "$prep_peer" --export-json "$tmp/peer.json" "$peer" >/dev/null
  ours_s=$(median "$tmp/ours.json")
  peer_s=$(median "$tmp/peer.json")
  bash -c "$prep_mbr"
  ours_kib=$(peak_kib $ours)
  bash -c "$prep_peer"
  peer_kib=$(peak_kib $peer)
  printf '%-6s %-6s %12.4f %12.4f %8.2f %10s %10s %8.2f\n' "$size" "$fs" "$ours_s" "$peer_s" \
    "$(python3 -c "print($ours_s/$peer_s)")" "$ours_kib" "$peer_kib" \
    "$(python3 -c "print($ours_kib/$peer_kib)")"
done
