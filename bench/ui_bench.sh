#!/usr/bin/env bash
# Runs the window-base benchmark beside its GTK 3 peer on a private X server:
# start to first frame (in-process and whole process with hyperfine), full
# repaint of a 930 x 650 window, idle CPU and peak memory.
# Usage: bench/ui_bench.sh [BUILD_DIR]   (default build)
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
bench=$build/ui/ui_bench
peer=$build/ui/ui_bench_gtk_peer
[ -x "$bench" ] || { echo "build $bench first (cmake --build $build --target ui_bench)" >&2; exit 1; }

xvfb_pid=""
cleanup() { [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null || true; }
trap cleanup EXIT
exec 3< <(Xvfb -displayfd 1 -screen 0 1280x1024x24 -nolisten tcp 2>/dev/null & echo "pid $!")
read -r _ xvfb_pid <&3
read -r display <&3
export DISPLAY=":$display"

median() { sort -n | awk '{a[NR]=$1} END {print a[int((NR+1)/2)]}'; }
first_frame() { for _ in $(seq 15); do "$1" first-frame | awk '{print $2}'; done | median; }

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
