#!/usr/bin/env bash
# Runs the window-base benchmark beside its GTK 3 peer on a private X server:
# start to first frame (in-process and whole process with hyperfine), full
# repaint of a 930 x 650 window, idle CPU and peak memory.
# With "main" the same is done for the program's main window on image disks
# (main_window_bench): start to first frame with the 3 demo disks and with
# 16 image disks, the first frame and ReloadDisks over 128 image disks of
# 58 items each (one primary, the logicals, the gap after them), idle
# CPU and peak memory; the 128-disk first frame again beside the plain GTK 3
# window as whole processes (start to exit, interleaved, medians of 21).
# Usage: bench/ui_bench.sh [BUILD_DIR] [main]   (default build)
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
mode=${2:-}
bench=$build/ui/ui_bench
peer=$build/ui/ui_bench_gtk_peer
[ -x "$bench" ] || { echo "build $bench first (cmake --build $build --target ui_bench)" >&2; exit 1; }

xvfb_pid=""
cleanup() { [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null || true; }
trap cleanup EXIT
exec 3< <(Xvfb -displayfd 1 -screen 0 1280x1024x24 -nolisten tcp -noreset 2>/dev/null & echo "pid $!")
read -r _ xvfb_pid <&3
read -r display <&3
export DISPLAY=":$display"

median() { sort -n | awk '{a[NR]=$1} END {print a[int((NR+1)/2)]}'; }
first_frame() { for _ in $(seq 15); do "$1" first-frame | awk '{print $2}'; done | median; }

if [ "$mode" = main ]; then
  mw=$build/ui/main_window_bench
  cli=$build/cli/diskformatter-cli
  for t in "$mw" "$cli"; do [ -x "$t" ] || { echo "build $t first" >&2; exit 1; }; done
  work=$(mktemp -d)
  trap 'cleanup; rm -rf "$work"' EXIT
  # Private runtime and settings folders: the benchmark never meets a
  # running copy of the program, and it names every disk it opens.
  export XDG_RUNTIME_DIR=$work XDG_CONFIG_HOME=$work
  mkdir -p "$work/demo"
  mapfile -t demo < <("$cli" demo "$work/demo" | sed 's/^--disk=//')
  disks16=()
  for i in $(seq -w 1 16); do
    cp --sparse=always "${demo[0]}" "$work/d16_$i.img"
    disks16+=("$work/d16_$i.img")
  done
  # 128 disks of 58 items each (one primary, the logicals and a gap), made
  # by list_bench.
  truncate -s 8G "$work/big000.img"
  "$build/bench/list_bench" make "$work/big000.img"
  disks128=("$work/big000.img")
  for i in $(seq -w 1 127); do
    cp --sparse=always "$work/big000.img" "$work/big$i.img"
    disks128+=("$work/big$i.img")
  done
  mw_first() { for _ in $(seq 15); do "$mw" first-frame "$@" | awk '{print $2}'; done | median; }
  # Interleaved: each round runs every side once.
  for _ in $(seq 15); do
    "$mw" first-frame "${demo[@]}" | awk '{print "d3", $2}'
    "$mw" first-frame "${disks16[@]}" | awk '{print "d16", $2}'
    [ -x "$peer" ] && "$peer" first-frame | awk '{print "gtk", $2}'
  done > "$work/frames"
  d3=$(awk '$1=="d3"{print $2}' "$work/frames" | median)
  d16=$(awk '$1=="d16"{print $2}' "$work/frames" | median)
  echo "main window first frame (main to frame shown, disk scan included), median of 15:"
  echo "  3 demo disks   $d3 ms   (goal 150 ms)"
  echo "  16 image disks $d16 ms   (goal 300 ms)"
  if [ -x "$peer" ]; then
    gtk=$(awk '$1=="gtk"{print $2}' "$work/frames" | median)
    echo "  plain GTK 3 window $gtk ms; ratio 3 disks / gtk $(awk "BEGIN{printf \"%.2f\", $d3/$gtk}")"
    if command -v hyperfine >/dev/null; then
      hyperfine -N -w 3 -r 20 "$mw first-frame ${demo[*]}" "$peer first-frame" 2>/dev/null |
        grep -E "Time|faster|±" || true
    fi
  fi
  # The same 128 disks in the window, as whole processes beside the plain
  # GTK 3 window; the row count is the one the window reports it made.
  rows128=$("$mw" first-frame "${disks128[@]}" | sed -n 's/.*(\([0-9]*\) disk rows.*/\1/p')
  echo "128 image disks ($rows128 rows of disks, partitions and gaps), first frame as whole processes:"
  if [ -x "$peer" ]; then
    # Whole processes, start to exit, interleaved: each round runs both.
    wall() { local t0; t0=$(date +%s%N); "$@" >/dev/null; echo $((($(date +%s%N) - t0) / 1000)); }
    for _ in $(seq 3); do wall "$mw" first-frame "${disks128[@]}" >/dev/null; done
    for _ in $(seq 21); do
      echo "mw $(wall "$mw" first-frame "${disks128[@]}")"
      echo "gtk $(wall "$peer" first-frame)"
    done > "$work/whole128"
    w128=$(awk '$1=="mw"{print $2/1000}' "$work/whole128" | median)
    wgtk=$(awk '$1=="gtk"{print $2/1000}' "$work/whole128" | median)
    echo "  window $w128 ms, plain GTK 3 window $wgtk ms (medians of 21, interleaved);" \
      "ratio $(awk "BEGIN{printf \"%.2f\", $w128/$wgtk}") (goal 1.0)"
  fi
  echo "ReloadDisks over the 128 image disks, $rows128 rows (goal 150 ms):"
  "$mw" reload 5 "${disks128[@]}" | sed 's/^/  /'
  echo "idle 10 s with the 3 demo disks (goal 0 CPU, peak under 60 MB):"
  "$mw" idle 10 "${demo[@]}" | sed 's/^/  /'
  exit 0
fi

ours=$(first_frame "$bench")
echo "first frame (main to frame shown), median of 15: ours $ours ms"
if [ -x "$peer" ]; then
  theirs=$(first_frame "$peer")
  echo "                                                 gtk  $theirs ms  ratio $(awk "BEGIN{printf \"%.2f\", $ours/$theirs}")"
  if command -v hyperfine >/dev/null; then
    hyperfine -N -w 3 -r 20 "$bench first-frame" "$peer first-frame" 2>/dev/null | grep -E "Time|±|faster|ui_bench"
  fi
fi
"$bench" repaint 300
echo "idle 10 s:"
"$bench" idle 10 | sed 's/^/  ours /'
[ -x "$peer" ] && "$peer" idle 10 | sed 's/^/  gtk  /'
