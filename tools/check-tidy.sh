#!/usr/bin/env bash
# Runs clang-tidy with the checks of .clang-tidy over every source of the
# project in a build's compile database (cmake writes build/compile_commands.json);
# prints each finding and exits 1 when there is one.
#   bash tools/check-tidy.sh [BUILD_DIR] [PATH_REGEX]
# BUILD_DIR defaults to build; PATH_REGEX keeps only the sources whose path
# relative to the source root matches it (for example '^format/'). ZT_JOBS sets
# how many run at once (default: the number of processors); CLANG_TIDY names
# another clang-tidy than the one on PATH.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)
build=${1:-build}
filter=${2:-.}
tool=${CLANG_TIDY:-clang-tidy}
jobs=${ZT_JOBS:-$(nproc)}
if ! command -v "$tool" >/dev/null; then
  echo "check-tidy: $tool is not installed (apt-get install clang-tidy)" >&2
  exit 1
fi
if [ ! -f "$build/compile_commands.json" ]; then
  echo "check-tidy: no $build/compile_commands.json; configure the build first" >&2
  exit 1
fi
build=$(cd "$build" && pwd)
# The project's own sources; files the build generates are left out.
mapfile -t files < <(python3 - "$build/compile_commands.json" "$root" "$build" "$filter" <<'PY'
import json, os, re, sys
db, root, build, pattern = sys.argv[1:]
seen = set()
for entry in json.load(open(db)):
    path = os.path.normpath(os.path.join(entry["directory"], entry["file"]))
    if path in seen or not path.startswith(root + "/") or path.startswith(build + "/"):
        continue
    seen.add(path)
    if re.search(pattern, os.path.relpath(path, root)):
        print(path)
PY
)
if [ ${#files[@]} -eq 0 ]; then
  echo "check-tidy: no source matches '$filter'" >&2
  exit 1
fi
log=$(mktemp)
trap 'rm -f "$log"' EXIT
status=0
printf '%s\0' "${files[@]}" |
  xargs -0 -n 1 -P "$jobs" "$tool" -p "$build" --quiet --warnings-as-errors='*' \
    >"$log" 2>&1 || status=$?
# clang-tidy prints "N warnings generated." for what it filtered away; only
# the findings themselves are worth reading.
grep -v -E '^[0-9]+ (warning|error)s? (and [0-9]+ (warning|error)s? )?(generated|treated as errors)' "$log" || true
if [ "$status" -ne 0 ]; then
  count=$(grep -c -E ': (warning|error): ' "$log" || true)
  echo "check-tidy: $count findings in ${#files[@]} sources" >&2
  exit 1
fi
echo "check-tidy: no findings in ${#files[@]} sources"
