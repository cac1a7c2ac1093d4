#!/usr/bin/env bash
# Sets everything up and runs the whole test suite: installs the Debian
# packages, checks the layout of the sources (tools/check-format.sh), builds
# a normal and a sanitizer (ASan + UBSan) build, runs every test in both,
# runs clang-tidy over the sources (tools/check-tidy.sh) and the soak for a
# minute, builds the Release configurations of both compilers, checks the
# install, then runs each fuzz target briefly. Exits nonzero on any
# failure. Test artefacts (screenshots) land in build/artifacts/.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)
jobs=$(nproc)
# The validators the tests run by name (sfdisk, mkfs.fat, fsck.fat, blkid...)
# live in sbin, which Debian leaves out of an ordinary account's PATH.
case ":$PATH:" in *:/usr/sbin:*) ;; *) PATH="$PATH:/usr/sbin:/sbin" ;; esac

bash tools/install-deps.sh

# Every tracked C/C++ file laid out as .clang-format says.
bash tools/check-format.sh

cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DZT_WERROR=ON \
  -DCMAKE_INSTALL_PREFIX=/usr
cmake --build build -j "$jobs"
cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DZT_SANITIZE=ON -DZT_WERROR=ON
cmake --build build-asan -j "$jobs"

# Graphical tests need a display; start a private X server when there is none.
xvfb_pid=""
cleanup() { [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null || true; }
trap cleanup EXIT
# A number is taken only once our own server listens on it: another server
# may hold it where this /tmp cannot see (a chroot or container shares the
# abstract socket namespace), and then ours exits at once.
if [ -z "${DISPLAY:-}" ] && command -v Xvfb >/dev/null; then
  for n in $(seq 90 120); do
    [ -e "/tmp/.X11-unix/X$n" ] || [ -e "/tmp/.X$n-lock" ] && continue
    # -noreset: without it the server resets whenever its last client goes,
    # and a test connecting in that moment fails to open the display.
    Xvfb ":$n" -screen 0 1280x1024x24 -nolisten tcp -noreset >/dev/null 2>&1 &
    xvfb_pid=$!
    for _ in $(seq 50); do
      [ -e "/tmp/.X11-unix/X$n" ] && kill -0 "$xvfb_pid" 2>/dev/null && break
      kill -0 "$xvfb_pid" 2>/dev/null || break
      sleep 0.1
    done
    if [ -e "/tmp/.X11-unix/X$n" ] && kill -0 "$xvfb_pid" 2>/dev/null; then
      export DISPLAY=":$n"
      break
    fi
    kill "$xvfb_pid" 2>/dev/null || true
    wait "$xvfb_pid" 2>/dev/null || true
    xvfb_pid=""
  done
  [ -n "${DISPLAY:-}" ] || echo "run-tests: no Xvfb could be started; the graphical tests are skipped" >&2
fi

mkdir -p build/artifacts
export ZT_ARTIFACT_DIR="$root/build/artifacts"
export LSAN_OPTIONS="suppressions=$root/tests/lsan.supp:print_suppressions=0"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"

# Every test carries `fast` or `slow` (tests/test_labels.cmake), so
# `ctest -L fast` is the whole quick subset.
unlabelled=$(ctest --test-dir build -N -LE '^(fast|slow)$' | sed -n 's/^ *Test *#[0-9]*: //p')
if [ -n "$unlabelled" ]; then
  echo "run-tests: tests with neither the fast nor the slow label:" >&2
  echo "$unlabelled" >&2
  exit 1
fi

ctest --test-dir build --output-on-failure -j "$jobs" --timeout 900
ctest --test-dir build-asan --output-on-failure -j "$jobs" --timeout 1800

# clang-tidy's bugprone and performance checks (.clang-tidy) over the normal
# build's compile database: about 4 minutes with 12 jobs.
ZT_JOBS="$jobs" bash tools/check-tidy.sh build

# A minute of the soak: random creates, formats, sfdisk changes, pairs and
# kills on image files, every step checked (tools/soak.py --minutes N runs
# it longer).
python3 tools/soak.py --cli build/cli/diskformatter-cli --seconds 60

# The optimising builds the runs above do not make (they build GCC
# RelWithDebInfo, GCC Debug and clang Debug); check-build-types.sh with no
# arguments builds every configuration.
bash tools/check-build-types.sh gcc:Release clang:Release

# The install: cmake --install into a temporary folder, manual pages, the
# desktop entry and the Debian package, and a second build of its own with
# the default prefix, checked for where everything lands.
ZT_JOBS="$jobs" bash tools/check-install.sh build

if command -v clang++ >/dev/null && [ -f fuzz/CMakeLists.txt ]; then
  cmake -S . -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=Debug -DZT_FUZZ=ON \
    -DZT_BUILD_UI=OFF -DZT_BUILD_TESTS=OFF -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++
  cmake --build build-fuzz -j "$jobs"
  for f in build-fuzz/fuzz/fuzz_*; do
    [ -x "$f" ] || continue
    name=$(basename "$f")
    corpus="$root/fuzz/corpus/${name#fuzz_}"
    work=$(mktemp -d)
    [ -d "$corpus" ] && cp -r "$corpus"/. "$work"/ 2>/dev/null || true
    echo "== $name (30 s)"
    "$f" -max_total_time=30 -rss_limit_mb=2048 "$work"
    rm -rf "$work"
  done
fi
echo "All tests passed."
