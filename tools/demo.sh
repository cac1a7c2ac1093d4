#!/usr/bin/env bash
# Sets everything up and runs the main job on built-in demo disk images:
# installs the Debian packages, builds the programs, makes the demo disks
# (sparse image files under ./demo-disks, never a real disk) and then either
# opens the graphical program on them (when there is a display and it is
# built) or takes a scripted tour with the command line: list, create,
# list, format, an exFAT create on 1 MiB boundaries, list.
set -euo pipefail
cd "$(dirname "$0")/.."

bash tools/install-deps.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
# Only the programs the demo runs; the test command builds the rest. (grep
# reads all of ninja's list: an early exit would fail the pipe.)
targets=(diskformatter-cli)
if ninja -C build -t targets all | grep '^diskformatter:' >/dev/null; then
  targets+=(diskformatter)
fi
cmake --build build -j "$(nproc)" --target "${targets[@]}"

cli=build/cli/diskformatter-cli
dir=${1:-demo-disks}
rm -rf "$dir"
mkdir -p "$dir"

# `demo` prints one --disk argument per line.
mapfile -t disks < <("$cli" demo "$dir")
args=()
for d in "${disks[@]}"; do args+=("$d"); done

gui=build/ui/diskformatter
if [ -n "${DISPLAY:-}" ] && [ -x "$gui" ]; then
  exec "$gui" "${args[@]}"
fi

step() { printf '\n$ diskformatter-cli %s\n' "$*"; }
run() { step "$@"; "$cli" "${args[@]}" "$@"; }

run list
# The first demo disk (Disk 1, as list and the window number it) has a free
# gap behind its partitions; find its D:I reference.
gap=$("$cli" "${args[@]}" list --json | python3 -c '
import json, sys
d = json.load(sys.stdin)["disks"][0]
print("%d:%d" % (d["number"], next(i["index"] for i in d["items"] if i["free"])))')
run create "$gap" --size-mb 64 --type primary --fs FAT32 --label DEMOFAT --letter none
run list
part=$("$cli" "${args[@]}" list --json | python3 -c '
import json, sys
d = json.load(sys.stdin)["disks"][0]
print("%d:%d" % (d["number"], next(i["index"] for i in d["items"]
                                    if not i["free"] and i["file_system"] == "NTFS")))')
run format "$part" --fs NTFS --label RENEWED
# The small removable disk (Disk 3) gets an exFAT partition placed on 1 MiB
# boundaries, as sticks and cards are fastest with.
stick=$("$cli" "${args[@]}" list --json | python3 -c '
import json, sys
d = json.load(sys.stdin)["disks"][2]
print("%d:%d" % (d["number"], next(i["index"] for i in d["items"] if i["free"])))')
run create "$stick" --size-mb 48 --type primary --fs exFAT --label STICK --letter none --align 1MiB
run list
