#!/usr/bin/env bash
# Checks the install of a build: `cmake --install` into a temporary DESTDIR,
# the installed command line run on an image file it makes, the desktop entry
# validated, every manual page formatted without a warning, and the Debian
# package built with cpack and its contents and fields read back. Then the
# same sources are configured with the default prefix in a folder of their
# own (tests and benchmarks off), built, installed, and checked for where
# the programs, the desktop entry, the icons and the polkit action land.
# usage: tools/check-install.sh BUILD_DIR
set -euo pipefail
# sfdisk lives in sbin, which Debian leaves out of an ordinary account's PATH.
case ":$PATH:" in *:/usr/sbin:*) ;; *) PATH="$PATH:/usr/sbin:/sbin" ;; esac
build=$(cd "${1:?usage: check-install.sh BUILD_DIR}" && pwd)
source_dir=$(cd "$(dirname "$0")/.." && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "check-install: $*" >&2; exit 1; }
ok() { echo "check-install: ok: $*"; }
# polkitd reads actions from this folder only, whatever the prefix.
policy_name=org.zelvaran.tessaly.diskformatter.policy
policy_dir=/usr/share/polkit-1/actions

# Installs the build into DESTDIR dest and checks what lands under its
# prefix (the build names its installed paths when it is configured: the
# desktop entry, the polkit action).
check_install() {
  local build=$1 dest=$2 prefix
  prefix=$(sed -n 's/^CMAKE_INSTALL_PREFIX:PATH=//p' "$build/CMakeCache.txt")
  DESTDIR="$dest" cmake --install "$build" >/dev/null
  local cli="$dest$prefix/bin/diskformatter-cli"
  [ -x "$cli" ] || fail "no diskformatter-cli under $dest$prefix/bin"

  "$cli" --help | grep -q '^usage: diskformatter-cli' || fail "installed --help"
  local img="$work/disk.img"
  rm -f "$img"
  truncate -s 64M "$img"
  printf 'label: dos\nstart=2048, size=32768, type=c\n' | sfdisk -q "$img"
  "$cli" --disk "$img" list --json >"$work/list.json"
  python3 -c '
import json, sys
d = json.load(open(sys.argv[1]))["disks"]
assert len(d) == 1 and any(not i["free"] for i in d[0]["items"]), d
' "$work/list.json" || fail "installed list --json"
  ok "prefix $prefix: installed diskformatter-cli runs (--help, list --json on an image)"

  for page in "$dest$prefix"/share/man/man1/*.1; do
    warnings=$(MANWIDTH=80 man --warnings -l "$page" 2>&1 >/dev/null || true)
    [ -z "$warnings" ] || fail "man -l $(basename "$page"): $warnings"
  done
  for p in diskformatter-cli feedback; do
    [ -f "$dest$prefix/share/man/man1/$p.1" ] || fail "no manual page for $p under $prefix"
  done
  ok "prefix $prefix: manual pages format without warnings"

  if [ -x "$dest$prefix/bin/diskformatter" ]; then
    local entry="$dest$prefix/share/applications/diskformatter.desktop"
    desktop-file-validate "$entry" || fail "desktop-file-validate $entry"
    grep -q "^Exec=pkexec $prefix/bin/diskformatter\$" "$entry" ||
      fail "desktop entry does not launch $prefix/bin/diskformatter through pkexec"
    for s in 16 22 24 32 48 64 128 256; do
      f="$dest$prefix/share/icons/hicolor/${s}x${s}/apps/diskformatter.png"
      file "$f" | grep -q "PNG image data, $s x $s" || fail "icon $f"
    done
    [ -f "$dest$prefix/share/icons/hicolor/scalable/apps/diskformatter.svg" ] ||
      fail "no scalable icon under $prefix"
    local policy="$dest$policy_dir/$policy_name"
    [ -f "$policy" ] || fail "polkit action not in $policy_dir (prefix $prefix)"
    grep -q ">$prefix/bin/diskformatter<" "$policy" ||
      fail "polkit action does not name $prefix/bin/diskformatter"
    if [ "$prefix" != /usr ]; then
      [ ! -e "$dest$prefix/share/polkit-1" ] || fail "a polkit folder under $prefix, which polkitd never reads"
    fi
    ok "prefix $prefix: desktop entry, icons and polkit action (in $policy_dir)"
  fi
}

prefix=$(sed -n 's/^CMAKE_INSTALL_PREFIX:PATH=//p' "$build/CMakeCache.txt")
[ "$prefix" = /usr ] || fail "configure $build with -DCMAKE_INSTALL_PREFIX=/usr (it has $prefix)"
check_install "$build" "$work/dest"

(cd "$work" && cpack -G DEB --config "$build/CPackConfig.cmake" >"$work/cpack.log" 2>&1) || { cat "$work/cpack.log" >&2; fail "cpack -G DEB"; }
deb=$(ls "$work"/*.deb)
contents=$(dpkg-deb -c "$deb")
for f in ./usr/bin/diskformatter-cli ./usr/share/man/man1/diskformatter-cli.1; do
  grep -q " $f" <<<"$contents" || fail "$f missing from $(basename "$deb")"
done
grep -q ' ./usr/lib/\| ./usr/include/' <<<"$contents" && fail "$(basename "$deb") carries libraries or headers"
depends=$(dpkg-deb -f "$deb" Depends)
for d in libblkid1 libmount1 ntfs-3g; do
  grep -q "$d" <<<"$depends" || fail "Depends lacks $d: $depends"
done
grep -q 'dosfstools\|mkntfs' <<<"$depends" && fail "Depends names a mkfs package: $depends"
if grep -q ' ./usr/bin/diskformatter$' <<<"$contents"; then
  for f in ./usr/share/applications/diskformatter.desktop \
    ./usr/share/polkit-1/actions/org.zelvaran.tessaly.diskformatter.policy \
    ./usr/share/icons/hicolor/48x48/apps/diskformatter.png ./usr/share/man/man1/diskformatter.1; do
    grep -q " $f" <<<"$contents" || fail "$f missing from $(basename "$deb")"
  done
  recommends=$(dpkg-deb -f "$deb" Recommends)
  grep -q pkexec <<<"$recommends" || fail "Recommends lacks pkexec: $recommends"
fi
ok "$(basename "$deb"): Depends: $depends"
if [ "$(id -u)" -eq 0 ] && command -v apt-get >/dev/null; then
  apt-get install -s "$deb" >"$work/apt.log" 2>&1 || { cat "$work/apt.log" >&2; fail "apt-get cannot install $(basename "$deb")"; }
  ok "apt-get install -s accepts $(basename "$deb")"
fi

# The default prefix, built the way the README's Install section builds.
default_build="$work/default-build"
ui=$(sed -n 's/^ZT_BUILD_UI:BOOL=//p' "$build/CMakeCache.txt")
cmake -S "$source_dir" -B "$default_build" -G Ninja -DCMAKE_BUILD_TYPE=Release \
  -DZT_BUILD_TESTS=OFF -DZT_BUILD_BENCH=OFF -DZT_BUILD_UI="${ui:-ON}" >"$work/default-configure.log" 2>&1 ||
  { cat "$work/default-configure.log" >&2; fail "configure with the default prefix"; }
cmake --build "$default_build" -j "${ZT_JOBS:-$(nproc)}" >"$work/default-build.log" 2>&1 ||
  { tail -40 "$work/default-build.log" >&2; fail "build with the default prefix"; }
default_prefix=$(sed -n 's/^CMAKE_INSTALL_PREFIX:PATH=//p' "$default_build/CMakeCache.txt")
[ "$default_prefix" = /usr/local ] || fail "the default prefix is $default_prefix, not /usr/local"
check_install "$default_build" "$work/default-dest"
