#!/usr/bin/env bash
# Times listing where the machine has many block devices, as root, on loop
# devices this script attaches (and always detaches) over its own images:
#
#   crowd: diskformatter-cli --disk IMAGE list of one image while OTHERS
#          (default 48) unrelated loop devices are attached, each with four
#          kernel partitions, against the same command with none of them
#          attached. The listing should cost what it lists: the ratio is
#          crowded / alone.
#   loops: diskformatter-cli list and list --json of LOOPS (default 16) loop
#          devices that each carry a primary and LOGICALS (default 16)
#          logical partitions with FAT16 file systems, the kernel told of
#          every partition, against lsblk -J -f on the same devices (one
#          process that reads the same sysfs entries and probes the same
#          file systems) and against a loop of sfdisk -J (one process per
#          device, tables only).
#
#   sudo bench/machine_list_bench.sh [BUILD_DIR]      (default: build)
#   OTHERS=48 LOOPS=16 LOGICALS=16 RUNS=15 sudo bench/machine_list_bench.sh
#
# Like with like: nothing is written, so nothing is flushed; the page cache
# is warm for every side (a warm-up round first); the runs alternate between
# the sides (bench/interleave.py, RUNS rounds) and medians are compared. In
# "crowd" the unrelated devices are attached before each crowded run and
# detached before each lone one (untimed), so the two sides alternate too. On this kernel
# a loop device shows no partitions until they are added (partx -a), and a
# detached one keeps those it had: each attached device's partitions are
# dropped first.
set -euo pipefail
cd "$(dirname "$0")/.."
source bench/ratio_table.sh
build=${1:-build}
case $build in /*) ;; *) build="$(pwd)/$build" ;; esac
runs=${RUNS:-15}
others=${OTHERS:-48}
loops=${LOOPS:-16}
logicals=${LOGICALS:-16}
cli="$build/cli/diskformatter-cli"
[ -x "$cli" ] || { echo "build $cli first" >&2; exit 1; }
[ "$(id -u)" = 0 ] || { echo "needs root for loop devices" >&2; exit 1; }
for tool in losetup partx sfdisk lsblk mkfs.fat python3; do
  command -v "$tool" >/dev/null || { echo "$tool is not installed" >&2; exit 1; }
done

work=$(mktemp -d "${TMPDIR:-/tmp}/zt-machine-list-XXXXXX")
# Every node attached here is written to a file at once (attach runs in a
# command substitution, a subshell), so the exit trap detaches them all.
detach_nodes() {
  [ -f "$1" ] || return 0
  local node
  while read -r node; do
    partx -d "$node" >/dev/null 2>&1 || true
    losetup -d "$node" 2>/dev/null || true
  done <"$1"
  rm -f "$1"
}
trap 'detach_nodes "$work/crowd.nodes"; detach_nodes "$work/loops.nodes"; rm -rf "$work"' EXIT
export XDG_RUNTIME_DIR="$work/run" XDG_CONFIG_HOME="$work/config" \
  DISKFORMATTER_LETTER_ROOT="$work/letters"
mkdir -p "$XDG_RUNTIME_DIR"

# Attaches image $1, drops partitions a former user left, adds its own;
# notes the node in file $2 and prints it.
attach() {
  local node
  node=$(losetup -f --show "$1")
  echo "$node" >>"$2"
  partx -d "$node" >/dev/null 2>&1 || true
  partx -a "$node" >/dev/null 2>&1
  echo "$node"
}

# --- crowd ------------------------------------------------------------------
listed="$work/listed.img"
truncate -s 1G "$listed"
printf 'label: dos\nstart=2048, size=204800, type=c\nstart=206848, size=204800, type=7\n' |
  sfdisk -q "$listed"
other="$work/other.img"
truncate -s 1G "$other"
printf 'label: dos\nstart=2048, size=20480, type=83\nstart=22528, size=20480, type=83\nstart=43008, size=20480, type=83\nstart=63488, size=20480, type=83\n' |
  sfdisk -q "$other"
for i in $(seq "$others"); do cp --sparse=always "$other" "$work/other$i.img"; done

# The crowd is attached by the crowded run's preparation and detached by
# the lone run's; each preparation ends with one untimed listing, so that
# both timed runs meet a machine that has settled in its state (sysfs makes
# the entries of a new device on their first lookup).
export -f attach detach_nodes
warm="sleep 0.3; $cli --disk $listed list >/dev/null"
up="detach_nodes $work/crowd.nodes; for i in \$(seq $others); do attach $work/other\$i.img $work/crowd.nodes >/dev/null; done; $warm"
down="detach_nodes $work/crowd.nodes; $warm"

bash -c "$up"
echo "crowd: $(wc -l <"$work/crowd.nodes") loop devices attached, $(wc -l </proc/partitions) lines in /proc/partitions"
bash -c "$down"
result=$(python3 bench/interleave.py "$runs" 1 \
  crowded "$up" "$cli --disk $listed list >/dev/null" \
  alone "$down" "$cli --disk $listed list >/dev/null")
bash -c "$down"
ratio_table "$result" alone \
  "crowded=list, $others other loop devices" "alone=list, no other loop devices"

# --- loops ------------------------------------------------------------------
first="$work/loop0.img"
truncate -s 1G "$first"
{
  echo 'label: dos'
  echo 'start=2048, size=65536, type=e'
  echo "start=67584, type=5"
  start=69632
  for i in $(seq "$logicals"); do
    echo "start=$start, size=32768, type=6"
    start=$((start + 32768 + 2048))
  done
} | sfdisk -q "$first"
mkfs.fat -F 16 --offset=2048 -n PRIMARY "$first" 32768 >/dev/null 2>&1
start=69632
for i in $(seq "$logicals"); do
  mkfs.fat -F 16 --offset="$start" -n "L$i" "$first" 16384 >/dev/null 2>&1
  start=$((start + 32768 + 2048))
done
nodes=()
for i in $(seq 0 $((loops - 1))); do
  img="$work/loop$i.img"
  [ "$img" = "$first" ] || cp --sparse=always "$first" "$img"
  nodes+=("$(attach "$img" "$work/loops.nodes")")
done
disks=$(printf -- '--disk %s ' "${nodes[@]}")
echo "loops: $loops devices, $(lsblk -J -f "${nodes[@]}" | grep -c '"name"') kernel devices in lsblk -J -f"
"$cli" $disks list | grep -c 'FAT16' | sed 's/^/loops: FAT16 volumes listed: /'

result=$(python3 bench/interleave.py "$runs" 1 \
  list "" "$cli $disks list >/dev/null" \
  json "" "$cli $disks list --json >/dev/null" \
  lsblk "" "lsblk -J -f ${nodes[*]} >/dev/null" \
  sfdisk "" "for n in ${nodes[*]}; do sfdisk -J \$n; done >/dev/null")
ratio_table "$result" lsblk "list=diskformatter-cli list" "json=diskformatter-cli list --json" \
  "lsblk=lsblk -J -f (one process)" "sfdisk=sfdisk -J loop ($loops processes)"
