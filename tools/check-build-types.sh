#!/usr/bin/env bash
# Builds the whole tree (programs, tests, benchmarks) with warnings as errors
# in the given configurations, each "COMPILER:BUILD_TYPE" with COMPILER gcc or
# clang, in build-types/<compiler>-<type>/. Without arguments every build type
# with both compilers. Optimising builds inline differently, so a warning can
# appear in one configuration only; a packager may build any of them.
# Usage: tools/check-build-types.sh [gcc:Release clang:MinSizeRel ...]
set -euo pipefail
cd "$(dirname "$0")/.."
jobs=$(nproc)

configs=("$@")
if [ ${#configs[@]} -eq 0 ]; then
  for cc in gcc clang; do
    for type in Release MinSizeRel RelWithDebInfo Debug; do configs+=("$cc:$type"); done
  done
fi

failed=()
for config in "${configs[@]}"; do
  cc=${config%%:*}
  type=${config#*:}
  case $cc in
    gcc) c=gcc cxx=g++ ;;
    clang) c=clang cxx=clang++ ;;
    *) echo "unknown compiler '$cc' in '$config' (gcc or clang)" >&2; exit 2 ;;
  esac
  case $type in
    Release | MinSizeRel | RelWithDebInfo | Debug) ;;
    *) echo "unknown build type '$type' in '$config'" >&2; exit 2 ;;
  esac
  dir=build-types/$cc-$type
  echo "== $cc $type"
  if cmake -S . -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE="$type" -DZT_WERROR=ON \
      -DCMAKE_C_COMPILER="$c" -DCMAKE_CXX_COMPILER="$cxx" >/dev/null &&
    cmake --build "$dir" -j "$jobs"; then
    :
  else
    failed+=("$config")
  fi
done

if [ ${#failed[@]} -ne 0 ]; then
  echo "builds that failed: ${failed[*]}" >&2
  exit 1
fi
echo "every configuration built: ${configs[*]}"
