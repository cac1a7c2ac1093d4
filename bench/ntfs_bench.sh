#!/usr/bin/env bash
# NTFS rows of the format benchmark: our formatter (bench/format_bench, the
# program's CFormat::Format path) against mkntfs -f -F on a partition of the
# same size, for each cluster size in CLUSTERS.
#
#   bench/ntfs_bench.sh [BUILD_DIR]
#   SIZES="1G 32G" CLUSTERS="4096 65536" RUNS=7 bench/ntfs_bench.sh build-ntfs
#
# Ours formats partition 1 (sector 2048 to the end, at most 2^32 - 1
# sectors) of a fresh sparse MBR image; mkntfs has no offset option and gets
# a fresh sparse file of the partition's size. hyperfine takes the median of
# RUNS (>= 5) runs with a fresh image each (--prepare); /usr/bin/time -v gives
# the peak resident memory of one run. mkntfs ends with an fsync of its
# target, so ours is timed twice: as the program's format step (the flush
# comes later, when the apply step releases the volume) and followed by
# `sync IMAGE` (an fsync of the image), which is the like-for-like figure.
# Ratios are ours / mkntfs. Images live in a private temporary directory
# that is removed at the end.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
bench="$build/bench/format_bench"
[ -x "$bench" ] || { echo "build $bench first (cmake --build $build --target format_bench)"; exit 1; }
command -v hyperfine >/dev/null || { echo "hyperfine is not installed"; exit 1; }
mkntfs=$(command -v mkntfs || echo /usr/sbin/mkntfs)
sizes=${SIZES:-"1G 32G 256G 2T"}
clusters=${CLUSTERS:-"4096"}
runs=${RUNS:-5}
tmp=$(mktemp -d "${TMPDIR:-/tmp}/zt-ntfs-bench-XXXXXX")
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
peak_kib() { /usr/bin/time -v "$@" 2>&1 >/dev/null | awk -F: '/Maximum resident/ {gsub(/ /,"",$2); print $2}'; }
median() { python3 -c 'import json,sys; print(json.load(open(sys.argv[1]))["results"][0]["median"])' "$1"; }
ratio() { python3 -c "print(f'{$1/$2:.2f}')"; }

printf '%-5s %-7s %8s %8s %8s %6s %6s %9s %9s %6s\n' size cluster ours_s +sync_s mkntfs_s ratio +sync ours_KiB mkntfs_KiB ratio
for size in $sizes; do
  total=$(bytes_of "$size")
  psectors=$(( total / 512 - 2048 ))
  [ "$psectors" -gt 4294967295 ] && psectors=4294967295
  prep_ours="rm -f $img && truncate -s $total $img && echo 'start=2048, size=$psectors, type=7' | sfdisk -q $img >/dev/null 2>&1"
  prep_peer="rm -f $part && truncate -s $(( psectors * 512 )) $part"
  for cluster in $clusters; do
    ours="$bench $img NTFS $cluster"
    ours_synced="$ours >/dev/null && sync $img"
    peer="$mkntfs -q -f -F -s 512 -c $cluster -p 2048 -H 255 -S 63 $part"
    hyperfine -w 1 -r "$runs" --prepare "$prep_ours" --export-json "$tmp/ours.json" "$ours" >/dev/null 2>&1
    hyperfine -w 1 -r "$runs" --prepare "$prep_ours" --export-json "$tmp/synced.json" "$ours_synced" >/dev/null 2>&1
    hyperfine -w 1 -r "$runs" --prepare "$prep_peer" --export-json "$tmp/peer.json" "$peer" >/dev/null 2>&1
    ours_s=$(median "$tmp/ours.json")
    synced_s=$(median "$tmp/synced.json")
    peer_s=$(median "$tmp/peer.json")
    bash -c "$prep_ours"
    ours_kib=$(peak_kib $ours)
    bash -c "$prep_peer"
    peer_kib=$(peak_kib $peer)
    printf '%-5s %-7s %8.4f %8.4f %8.4f %6s %6s %9s %9s %6s\n' "$size" "$cluster" "$ours_s" \
      "$synced_s" "$peer_s" "$(ratio "$ours_s" "$peer_s")" "$(ratio "$synced_s" "$peer_s")" \
      "$ours_kib" "$peer_kib" "$(ratio "$ours_kib" "$peer_kib")"
  done
done
