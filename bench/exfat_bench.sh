#!/usr/bin/env bash
# exFAT rows of the format benchmark: our formatter (bench/format_bench, the
# program's CFormat::Format path) against mkfs.exfat on a partition of the
# same size with the same cluster size, for each size in SIZES.
#
#   bench/exfat_bench.sh [BUILD_DIR]
#   SIZES="32G 256G" CLUSTERS="default 131072" RUNS=7 bench/exfat_bench.sh build
#
# Like with like: ours formats partition 1 (sector 2048 to the end, at most
# 2^32 - 1 sectors) of a fresh sparse MBR image; mkfs.exfat has no offset
# option and gets a fresh sparse file of the partition's size. Both lay the
# volume out alike (FAT and cluster heap on 1 MiB boundaries), both use the
# same cluster size ("default": each its own default for the size, which is
# the same table), and both end with their target flushed (format_bench
# flushes the drive as the apply step does; mkfs.exfat syncs the device).
# Runs of the two sides alternate (bench/interleave.py), RUNS rounds after a
# warm-up, each on a fresh image made (and synced) untimed; /usr/bin/time -v gives the
# peak resident memory of one run, and du the KiB each side's image holds
# after that run (both start as holes, so that is what each wrote, in whole
# file-system blocks; ours includes the MBR).
# Ratios are ours / mkfs.exfat from the same rounds. Images live in a
# private temporary directory that is removed at the end.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
bench="$build/bench/format_bench"
[ -x "$bench" ] || { echo "build $bench first (cmake --build $build --target format_bench)"; exit 1; }
mkexfat=$(command -v mkfs.exfat || echo /usr/sbin/mkfs.exfat)
sizes=${SIZES:-"1G 32G 256G 2T"}
clusters=${CLUSTERS:-"default"}
runs=${RUNS:-5}
tmp=$(mktemp -d "${TMPDIR:-/tmp}/zt-exfat-bench-XXXXXX")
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
allocated_kib() { du -k "$1" | awk '{print $1}'; }
ratio() { python3 -c "print(f'{$1/$2:.2f}')"; }

printf '%-5s %-8s %9s %9s %6s %9s %9s %8s %8s\n' size cluster ours_s mkfs_s ratio ours_KiB mkfs_KiB \
  ours_disk mkfs_disk
for size in $sizes; do
  total=$(bytes_of "$size")
  psectors=$(( total / 512 - 2048 ))
  [ "$psectors" -gt 4294967295 ] && psectors=4294967295
  # The fresh image is on the medium before the timed run (sync FILE
  # flushes that file): a format's flushes pay for its own writes only, not
  # for the table sfdisk has just left in the page cache.
  prep_ours="rm -f $img && truncate -s $total $img && echo 'start=2048, size=$psectors, type=7' | sfdisk -q $img >/dev/null 2>&1 && sync $img"
  prep_peer="rm -f $part && truncate -s $(( psectors * 512 )) $part && sync $part"
  for cluster in $clusters; do
    if [ "$cluster" = default ]; then
      ours="$bench $img exFAT Default --label BENCH"
      peer="$mkexfat -L BENCH $part"
    else
      ours="$bench $img exFAT $cluster --label BENCH"
      peer="$mkexfat -c $cluster -L BENCH $part"
    fi
    result=$(python3 bench/interleave.py "$runs" 1 ours "$prep_ours" "$ours" peer "$prep_peer" "$peer")
    ours_s=$(awk '$1=="ours" {print $2}' <<<"$result")
    peer_s=$(awk '$1=="peer" {print $2}' <<<"$result")
    bash -c "$prep_ours"
    ours_kib=$(peak_kib $ours)
    ours_disk=$(( $(allocated_kib "$img") ))
    bash -c "$prep_peer"
    peer_kib=$(peak_kib $peer)
    peer_disk=$(( $(allocated_kib "$part") ))
    printf '%-5s %-8s %9.4f %9.4f %6s %9s %9s %8s %8s\n' "$size" "$cluster" "$ours_s" "$peer_s" \
      "$(ratio "$ours_s" "$peer_s")" "$ours_kib" "$peer_kib" "${ours_disk}K" "${peer_disk}K"
  done
done
