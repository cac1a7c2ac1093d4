#!/usr/bin/env bash
# Times the whole command-line job "format a partition" (disk list, volume
# lock, format, release, rescan: diskformatter-cli format) against the peers
# on a partition of the same size: mkfs.fat -F 32 and mkntfs -Q -F on a
# copy-free image file of the partition's length.
#
#   bench/app_cli_bench.sh [BUILD_DIR] [SIZE]     SIZE like 8G (default)
#
# hyperfine takes the median of at least RUNS runs (default 5) and prints
# ours / peer. Everything lives in a private temporary directory removed at
# the end; only image files are touched.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
size=${2:-8G}
runs=${RUNS:-5}
cli="$build/cli/diskformatter-cli"
[ -x "$cli" ] || { echo "build $cli first"; exit 1; }
tmp=$(mktemp -d "${TMPDIR:-/tmp}/zt-cli-bench-XXXXXX")
trap 'rm -rf "$tmp"' EXIT
export XDG_RUNTIME_DIR="$tmp" XDG_CONFIG_HOME="$tmp" DISKFORMATTER_LETTER_ROOT="$tmp/letters"

disk="$tmp/disk.img"
truncate -s "$size" "$disk"
# One primary partition over the whole gap, made by the program itself.
gap_mb=$("$cli" --disk "$disk" list --json | python3 -c '
import json, sys
i = json.load(sys.stdin)["disks"][0]["items"][0]
print(int(i["capacity"] / 1048576))')
"$cli" --disk "$disk" create 0:0 --size-mb "$gap_mb" --type primary --fs NTFS --letter none
sectors=$("$cli" --disk "$disk" list --json | python3 -c '
import json, sys
print(json.load(sys.stdin)["disks"][0]["items"][0]["sectors"])')
peer="$tmp/peer.img"
truncate -s $(( sectors * 512 )) "$peer"

for fs in FAT32 NTFS; do
  if [ "$fs" = FAT32 ]; then peercmd="mkfs.fat -F 32 -S 512 $peer"; else peercmd="mkntfs -Q -F -s 512 -L x $peer"; fi
  hyperfine -N --warmup 1 --min-runs "$runs" --export-json "$tmp/$fs.json" \
    -n "diskformatter-cli format $fs" "$cli --disk $disk format 0:0 --fs $fs --label BENCH" \
    -n "peer $fs" "$peercmd" >/dev/null
  python3 - "$tmp/$fs.json" "$fs" "$size" <<'PY'
import json, sys
r = {x["command"]: x["median"] for x in json.load(open(sys.argv[1]))["results"]}
ours = r["diskformatter-cli format " + sys.argv[2]]
peer = r["peer " + sys.argv[2]]
print(f"{sys.argv[2]} {sys.argv[3]}: ours {ours*1000:.1f} ms, peer {peer*1000:.1f} ms, ours/peer {ours/peer:.2f}")
PY
done
