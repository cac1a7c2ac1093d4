#!/usr/bin/env bash
# NTFS rows of the format benchmark: our formatter (bench/format_bench, the
# program's CFormat::Format path) against mkntfs -f -F on a partition of the
# same size, for each cluster size in CLUSTERS.
#
#   bench/ntfs_bench.sh [BUILD_DIR]
#   SIZES="1G 32G" CLUSTERS="4096 65536" RUNS=7 bench/ntfs_bench.sh build
#
# Like with like: ours formats partition 1 (sector 2048 to the end, at most
# 2^32 - 1 sectors) of a fresh sparse MBR image; mkntfs has no offset option
# and gets a fresh sparse file of the partition's size, with the same
# partition start, geometry, sector and cluster size. Both end with an fsync
# of their target (format_bench flushes the drive as the apply step does).
# Runs of the two sides alternate (bench/interleave.py), RUNS rounds after a
# warm-up, each on a fresh image made untimed; /usr/bin/time -v gives the
# peak resident memory of one run. Ratios are ours / mkntfs from the same
# rounds. Images live in a private temporary directory that is removed at
# the end.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
bench="$build/bench/format_bench"
[ -x "$bench" ] || { echo "build $bench first (cmake --build $build --target format_bench)"; exit 1; }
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
ratio() { python3 -c "print(f'{$1/$2:.2f}')"; }

printf '%-5s %-7s %9s %9s %6s %9s %10s %6s\n' size cluster ours_s mkntfs_s ratio ours_KiB mkntfs_KiB ratio
for size in $sizes; do
  total=$(bytes_of "$size")
  psectors=$(( total / 512 - 2048 ))
  [ "$psectors" -gt 4294967295 ] && psectors=4294967295
  prep_ours="rm -f $img && truncate -s $total $img && echo 'start=2048, size=$psectors, type=7' | sfdisk -q $img >/dev/null 2>&1"
  prep_peer="rm -f $part && truncate -s $(( psectors * 512 )) $part"
  for cluster in $clusters; do
    ours="$bench $img NTFS $cluster"
    peer="$mkntfs -q -f -F -s 512 -c $cluster -p 2048 -H 255 -S 63 $part"
    result=$(python3 bench/interleave.py "$runs" 1 ours "$prep_ours" "$ours" peer "$prep_peer" "$peer")
    ours_s=$(awk '$1=="ours" {print $2}' <<<"$result")
    peer_s=$(awk '$1=="peer" {print $2}' <<<"$result")
    bash -c "$prep_ours"
    ours_kib=$(peak_kib $ours)
    bash -c "$prep_peer"
    peer_kib=$(peak_kib $peer)
    printf '%-5s %-7s %9.4f %9.4f %6s %9s %10s %6s\n' "$size" "$cluster" "$ours_s" "$peer_s" \
      "$(ratio "$ours_s" "$peer_s")" "$ours_kib" "$peer_kib" "$(ratio "$ours_kib" "$peer_kib")"
  done
done
