#!/usr/bin/env bash
# What the space figures of an unmounted volume cost a listing: `list` of
# one sparse image of SIZE holding one NTFS (or FAT32) volume made by the
# program, against `sfdisk -J` on the same image, and against `list` of a
# copy whose volume's boot sector is cleared (the same listing with no
# figures to read, so the difference is the reader's own cost).
#
#   bench/space_figures_bench.sh [BUILD_DIR] [SIZE]     SIZE like 2T (default)
#   RUNS=21 FS=FAT32 bench/space_figures_bench.sh build 256G
#
# The three commands run interleaved by bench/interleave.py (RUNS rounds
# after a warm-up); medians and ratios are printed. Images live in a private
# temporary directory removed at the end.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
size=${2:-2T}
runs=${RUNS:-15}
fs=${FS:-NTFS}
case $build in /*) ;; *) build="$(pwd)/$build" ;; esac
cli="$build/cli/diskformatter-cli"
[ -x "$cli" ] || { echo "build $cli first"; exit 1; }
for tool in sfdisk python3; do
  command -v "$tool" >/dev/null || { echo "$tool is not installed"; exit 1; }
done
tmp=$(mktemp -d "${TMPDIR:-/tmp}/zt-space-bench-XXXXXX")
trap 'rm -rf "$tmp"' EXIT
export XDG_RUNTIME_DIR="$tmp" XDG_CONFIG_HOME="$tmp" DISKFORMATTER_LETTER_ROOT="$tmp/letters"

img="$tmp/disk.img"
blank="$tmp/blank.img"
truncate -s "$size" "$img"
type=7
[ "$fs" = NTFS ] || type=c
# An MBR entry holds at most 2^32 - 1 sectors.
printf 'label: dos\nstart=2048, size=%s, type=%s\n' \
  "$(python3 -c "import os; print(min(os.path.getsize('$img') // 512 - 2048, 2**32 - 1 - 2048))")" \
  "$type" | sfdisk -q "$img" 2>/dev/null
"$cli" --disk "$img" format 1:0 --fs "$fs" --label BENCH >/dev/null
cp --sparse=always "$img" "$blank"
dd if=/dev/zero of="$blank" bs=512 seek=2048 count=16 conv=notrunc status=none
"$cli" --disk "$img" list

python3 bench/interleave.py "$runs" 1 \
  "list" "" "$cli --disk $img list" \
  "sfdisk" "" "sfdisk -J $img" \
  "list-blank" "" "$cli --disk $blank list" | tee "$tmp/result.txt"
python3 - "$tmp/result.txt" "$fs $size" <<'PY'
import sys
rows = {l.split()[0]: float(l.split()[1]) for l in open(sys.argv[1]) if l.strip()}
print(f"{sys.argv[2]}: list/sfdisk -J {rows['list'] / rows['sfdisk']:.2f}, "
      f"list/list without figures {rows['list'] / rows['list-blank']:.2f} (medians)")
PY
