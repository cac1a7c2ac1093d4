#!/usr/bin/env bash
# Times whole command-line jobs, as a user runs them, against their peers,
# side by side:
#
#   format FAT32: diskformatter-cli format of a partition of SIZE (start-up,
#           disk list, volume lock, format, flush, release, rescan) against
#           mkfs.fat given the same layout: -a (no alignment of its own), the
#           reserved sectors (-R), hidden sectors (-h) and cluster size our
#           format chose, written at the partition's offset (--offset) of
#           the same kind of image;
#   format NTFS: the same command against mkntfs -Q on a file of the
#           partition's length (mkntfs has no offset option) with the same
#           sector, cluster, geometry and hidden sectors; and against the
#           floor every NTFS formatter meets, the 64 MiB $LogFile: 64 MiB of
#           0xFF copied from a file with dd conv=fsync;
#   create: diskformatter-cli create of a CREATE-sized FAT32 primary on an
#           empty disk against sfdisk writing the same entry followed by
#           mkfs.fat on it (--offset), both with 4 KiB clusters.
#
#   bench/app_cli_bench.sh [BUILD_DIR] [SIZE] [CREATE]   sizes like 256G, 2T
#   LOOP=1 sudo bench/app_cli_bench.sh build 256G   (the formats on a loop device)
#
# Like with like: every run, ours and the peer's, starts on a fresh sparse
# image made untimed, and ends with its target on the medium: ours flushes
# the drive itself, the peers are followed by `sync FILE` (dd by
# conv=fsync), and ours is followed by the same `sync FILE` too. With
# LOOP=1 the image is attached to a loop device before each run (untimed),
# ours formats partition 1 through the loop device and the peers write the
# partition's node, followed by `sync NODE`. The runs alternate
# (bench/interleave.py, RUNS rounds, default 7, after one warm-up round);
# the medians and their ratios are printed. Everything lives in a private
# temporary directory removed at the end; only its image files and the loop
# devices it attaches are touched.
set -euo pipefail
cd "$(dirname "$0")/.."
source bench/ratio_table.sh
build=${1:-build}
size=${2:-8G}
create=${3:-4G}
runs=${RUNS:-7}
loop=${LOOP:-0}
case $build in /*) ;; *) build="$(pwd)/$build" ;; esac
cli="$build/cli/diskformatter-cli"
[ -x "$cli" ] || { echo "build $cli first"; exit 1; }
for tool in mkfs.fat mkntfs sfdisk python3 dd; do
  command -v "$tool" >/dev/null || [ -x "/usr/sbin/$tool" ] || { echo "$tool is not installed"; exit 1; }
done
if [ "$loop" = 1 ]; then
  [ "$(id -u)" = 0 ] || { echo "LOOP=1 needs root" >&2; exit 1; }
  command -v partx >/dev/null || { echo "partx is not installed" >&2; exit 1; }
fi
mkntfs=$(command -v mkntfs || echo /usr/sbin/mkntfs)
tmp=$(mktemp -d "${TMPDIR:-/tmp}/zt-cli-bench-XXXXXX")
trap '[ -f "$tmp/node" ] && { partx -d "$(cat "$tmp/node")" >/dev/null 2>&1; losetup -d "$(cat "$tmp/node")"; }; rm -rf "$tmp"' EXIT
export XDG_RUNTIME_DIR="$tmp" XDG_CONFIG_HOME="$tmp" DISKFORMATTER_LETTER_ROOT="$tmp/letters"

bytes_of() {
  case "$1" in
    *T) echo $(( ${1%T} * 1024 * 1024 * 1024 * 1024 ));;
    *G) echo $(( ${1%G} * 1024 * 1024 * 1024 ));;
    *M) echo $(( ${1%M} * 1024 * 1024 ));;
  esac
}
total=$(bytes_of "$size")
psectors=$(( total / 512 - 2048 ))
[ "$psectors" -gt 4294967295 ] && psectors=4294967295
disk="$tmp/disk.img"
peer="$tmp/peer.img"

# A fresh image of SIZE with partition 1 (type $1) from sector 2048; with
# LOOP=1 attached (the former attachment detached first), its partitions
# told to the kernel, the node written to $tmp/node.
cat >"$tmp/fresh.sh" <<EOF
#!/usr/bin/env bash
set -e
if [ -f "$tmp/node" ]; then
  partx -d "\$(cat "$tmp/node")" >/dev/null 2>&1 || true
  losetup -d "\$(cat "$tmp/node")"
  rm -f "$tmp/node"
fi
rm -f "$disk" && truncate -s $total "$disk"
echo "start=2048, size=$psectors, type=\$1" | sfdisk -q "$disk" >/dev/null 2>&1
if [ "$loop" = 1 ]; then
  node=\$(losetup -f --show "$disk")
  echo "\$node" >"$tmp/node"
  partx -d "\$node" >/dev/null 2>&1 || true
  partx -a "\$node"
fi
EOF
chmod +x "$tmp/fresh.sh"
target_disk() { if [ "$loop" = 1 ]; then echo "\$(cat $tmp/node)"; else echo "$disk"; fi; }
target_part() { if [ "$loop" = 1 ]; then echo "\$(cat $tmp/node)p1"; else echo "$disk"; fi; }
where=$([ "$loop" = 1 ] && echo "a loop device" || echo "an image")

# The layout our FAT32 format chooses, read back from its boot sector
# (none past the size FAT32 allows: then only NTFS is timed).
"$tmp/fresh.sh" c
if "$cli" --disk "$(eval echo "$(target_disk)")" format 1:0 --fs FAT32 --cluster 4K \
  --label BENCH 2>/dev/null; then
  reserved=$(python3 -c "
import struct, sys
with open('$disk', 'rb') as f:
    f.seek(2048 * 512); b = f.read(512)
print(struct.unpack_from('<H', b, 14)[0])")
  fat_offset=$([ "$loop" = 1 ] && echo "" || echo "--offset 2048")
  ours_fat="$cli --disk $(target_disk) format 1:0 --fs FAT32 --cluster 4K --label BENCH && sync $(target_part)"
  peer_fat="mkfs.fat -F 32 -a -S 512 -s 8 -R $reserved -h 2048 $fat_offset -n BENCH $(target_part) $(( psectors / 2 )) >/dev/null && sync $(target_part)"
  result=$(python3 bench/interleave.py "$runs" 1 \
    ours "$tmp/fresh.sh c" "$ours_fat" \
    peer "$tmp/fresh.sh c" "$peer_fat")
  echo "format FAT32 $size on $where (reserved sectors $reserved, hidden 2048, 4 KiB clusters)"
  ratio_table "$result" peer "ours=diskformatter-cli format" "peer=mkfs.fat -a -R -h, same layout"
else
  echo "format FAT32 $size: too big for FAT32 with 4 KiB clusters, not timed"
fi

ours_ntfs="$cli --disk $(target_disk) format 1:0 --fs NTFS --cluster 4K --label BENCH && sync $(target_part)"
if [ "$loop" = 1 ]; then
  peer_prep="$tmp/fresh.sh 7"
  peer_ntfs="$mkntfs -Q -F -s 512 -c 4096 -p 2048 -H 255 -S 63 -L BENCH $(target_part) >/dev/null 2>&1 && sync $(target_part)"
else
  peer_prep="rm -f $peer && truncate -s $(( psectors * 512 )) $peer"
  peer_ntfs="$mkntfs -Q -F -s 512 -c 4096 -p 2048 -H 255 -S 63 -L BENCH $peer >/dev/null 2>&1 && sync $peer"
fi
python3 -c "import sys; sys.stdout.buffer.write(b'\xff' * (64 << 20))" >"$tmp/ff.bin"
result=$(python3 bench/interleave.py "$runs" 1 \
  ours "$tmp/fresh.sh 7" "$ours_ntfs" \
  mkntfs "$peer_prep" "$peer_ntfs" \
  floor "rm -f $tmp/floor.bin" "dd if=$tmp/ff.bin of=$tmp/floor.bin bs=1M conv=fsync status=none")
echo "format NTFS $size on $where (4 KiB clusters)"
ratio_table "$result" floor "ours=diskformatter-cli format" "mkntfs=mkntfs -Q, flushed" \
  "floor=dd 64 MiB of 0xFF, conv=fsync"
awk '$1 == "ours" {o = $2} $1 == "mkntfs" {m = $2} END {printf "ours / mkntfs flushed: %.2f\n", o / m}' <<<"$result"

[ "$loop" = 1 ] && exit 0
# create: an empty disk twice the partition's size, fresh before every run.
create_mb=$(python3 -c "import sys; s='$create'; u={'M':1,'G':1024,'T':1048576}[s[-1]]; print(int(s[:-1])*u)")
fresh="rm -f $tmp/c.img && truncate -s $(( 2 * create_mb ))M $tmp/c.img && printf 'label: dos\n' | sfdisk -q --no-reread --no-tell-kernel $tmp/c.img"
result=$(python3 bench/interleave.py "$runs" 1 \
  ours "$fresh" "$cli --disk $tmp/c.img create 1:0 --size-mb $create_mb --type primary --fs FAT32 --cluster 4K --letter none --label BENCH && sync $tmp/c.img" \
  peer "$fresh" "printf 'start=2048, size=${create_mb}MiB, type=b\n' | sfdisk -q --no-reread --no-tell-kernel $tmp/c.img && mkfs.fat -F 32 -S 512 -s 8 -n BENCH --offset 2048 $tmp/c.img $(( create_mb * 1024 )) >/dev/null 2>&1 && sync $tmp/c.img")
echo "create FAT32 $create on an image"
ratio_table "$result" peer "ours=diskformatter-cli create" "peer=sfdisk + mkfs.fat --offset"
