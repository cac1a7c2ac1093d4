#!/usr/bin/env bash
# Checks that every tracked C and C++ source is laid out as .clang-format
# says (clang-format --dry-run --Werror); prints each file that is not and
# exits 1 when there is one. `clang-format -i FILE` lays a file out.
# CLANG_FORMAT names another clang-format than the one on PATH.
set -euo pipefail
cd "$(dirname "$0")/.."
tool=${CLANG_FORMAT:-clang-format}
if ! command -v "$tool" >/dev/null; then
  echo "check-format: $tool is not installed (apt-get install clang-format)" >&2
  exit 1
fi
# Each complaint starts "FILE:LINE:COL: error: code should be clang-formatted".
status=0
out=$(git ls-files -z -- '*.c' '*.cc' '*.cpp' '*.h' '*.hpp' |
  xargs -0 -r -n 40 -P "$(nproc)" "$tool" --dry-run --Werror 2>&1) || status=$?
bad=$(printf '%s\n' "$out" | sed -n 's/^\(.*\):[0-9]*:[0-9]*: error: .*clang-format.*$/\1/p' | sort -u)
if [ "$status" -ne 0 ] && [ -z "$bad" ]; then
  printf '%s\n' "$out" >&2
  echo "check-format: $tool failed" >&2
  exit 1
fi
if [ -n "$bad" ]; then
  echo "check-format: not laid out as .clang-format says (clang-format -i FILE):" >&2
  printf '  %s\n' $bad >&2
  exit 1
fi
echo "check-format: every tracked C/C++ file is laid out as .clang-format says"
