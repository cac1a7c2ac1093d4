#!/usr/bin/env bash
# Times whole command-line jobs against their peers, side by side:
#
#   format: diskformatter-cli format of a partition of SIZE (disk list,
#           volume lock, format, release, rescan) against mkfs.fat -F 32 /
#           mkntfs -Q on an image file of the partition's length, the same
#           cluster size (4 KiB) on both sides;
#   create: diskformatter-cli create of a CREATE-sized FAT32 primary on an
#           empty disk against sfdisk writing the same entry followed by
#           mkfs.fat on it (--offset), both with 4 KiB clusters.
#
#   bench/app_cli_bench.sh [BUILD_DIR] [SIZE] [CREATE]   sizes like 8G, 4G
#
# Like with like: every command, ours and the peer's, is followed by
# `sync FILE` (fsync of the image) and runs from the same sh -c, so both
# sides are flushed. The runs are interleaved (ours, peer, ours, peer ...),
# RUNS of each (default 5) after one warm-up pair; the medians and their
# ratio are printed. Everything lives in a private temporary directory
# removed at the end; only image files are touched.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
size=${2:-8G}
create=${3:-4G}
runs=${RUNS:-5}
case $build in /*) ;; *) build="$(pwd)/$build" ;; esac
cli="$build/cli/diskformatter-cli"
[ -x "$cli" ] || { echo "build $cli first"; exit 1; }
for tool in mkfs.fat mkntfs sfdisk python3; do
  command -v "$tool" >/dev/null || { echo "$tool is not installed"; exit 1; }
done
tmp=$(mktemp -d "${TMPDIR:-/tmp}/zt-cli-bench-XXXXXX")
trap 'rm -rf "$tmp"' EXIT
export XDG_RUNTIME_DIR="$tmp" XDG_CONFIG_HOME="$tmp" DISKFORMATTER_LETTER_ROOT="$tmp/letters"

# Milliseconds that the shell command line $1 takes (after $2, untimed).
time_ms() {
  [ -n "${2:-}" ] && sh -c "$2"
  local t0 t1
  t0=$(date +%s%N)
  sh -c "$1" >/dev/null
  t1=$(date +%s%N)
  echo $(( (t1 - t0) / 1000 ))
}

# Interleaved runs of ours ($2, prepared by $3) and the peer ($4, prepared
# by $5); prints "$1: ours X ms, peer Y ms, ours/peer R" from the medians.
compare() {
  local name=$1 ours=$2 oursPrep=$3 peer=$4 peerPrep=$5
  time_ms "$ours" "$oursPrep" >/dev/null
  time_ms "$peer" "$peerPrep" >/dev/null
  local o=() p=()
  for _ in $(seq "$runs"); do
    o+=("$(time_ms "$ours" "$oursPrep")")
    p+=("$(time_ms "$peer" "$peerPrep")")
  done
  python3 - "$name" "${o[*]}" "${p[*]}" <<'PY'
import statistics, sys
name, ours, peer = sys.argv[1], [int(x) for x in sys.argv[2].split()], [int(x) for x in sys.argv[3].split()]
mo, mp = statistics.median(ours) / 1000, statistics.median(peer) / 1000
print(f"{name}: ours {mo:.1f} ms, peer {mp:.1f} ms, ours/peer {mo / mp:.2f}")
PY
}

# format: one primary partition over the whole gap, made by the program.
disk="$tmp/disk.img"
truncate -s "$size" "$disk"
gap_mb=$("$cli" --disk "$disk" list --json | python3 -c '
import json, sys
i = json.load(sys.stdin)["disks"][0]["items"][0]
print(int(i["capacity"] / 1048576))')
"$cli" --disk "$disk" create 1:0 --size-mb "$gap_mb" --type primary --fs NTFS --letter none
sectors=$("$cli" --disk "$disk" list --json | python3 -c '
import json, sys
print(json.load(sys.stdin)["disks"][0]["items"][0]["sectors"])')
peer="$tmp/peer.img"
truncate -s $(( sectors * 512 )) "$peer"
compare "format FAT32 $size" \
  "$cli --disk $disk format 1:0 --fs FAT32 --cluster 4K --label BENCH && sync $disk" "" \
  "mkfs.fat -F 32 -S 512 -s 8 -n BENCH $peer && sync $peer" ""
compare "format NTFS $size" \
  "$cli --disk $disk format 1:0 --fs NTFS --cluster 4K --label BENCH && sync $disk" "" \
  "mkntfs -Q -F -s 512 -c 4096 -L BENCH $peer >/dev/null 2>&1 && sync $peer" ""

# create: an empty disk twice the partition's size, fresh before every run.
create_mb=$(python3 -c "import sys; s='$create'; u={'M':1,'G':1024,'T':1048576}[s[-1]]; print(int(s[:-1])*u)")
fresh="rm -f $tmp/c.img && truncate -s $(( 2 * create_mb ))M $tmp/c.img && printf 'label: dos\n' | sfdisk -q --no-reread --no-tell-kernel $tmp/c.img"
compare "create FAT32 $create" \
  "$cli --disk $tmp/c.img create 1:0 --size-mb $create_mb --type primary --fs FAT32 --cluster 4K --letter none --label BENCH && sync $tmp/c.img" \
  "$fresh" \
  "printf 'start=2048, size=${create_mb}MiB, type=b\n' | sfdisk -q --no-reread --no-tell-kernel $tmp/c.img && mkfs.fat -F 32 -S 512 -s 8 -n BENCH --offset 2048 $tmp/c.img $(( create_mb * 1024 )) 2>/dev/null && sync $tmp/c.img" \
  "$fresh"
