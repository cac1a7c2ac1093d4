#!/usr/bin/env bash
# Installs every Debian package the build, the tests and the demo need.
# Runs as root or through sudo; does nothing when all packages are present.
set -euo pipefail

packages=(
  build-essential cmake ninja-build pkg-config clang clang-format clang-tidy libclang-rt-14-dev
  llvm  # llvm-symbolizer, so the fuzzers' reports name functions and lines
  libgtest-dev libgmock-dev googletest
  libblkid-dev libmount-dev libudev-dev
  libsdl2-dev libx11-dev libxext-dev libcairo2-dev libpango1.0-dev libstb-dev libzip-dev libpugixml-dev
  librsvg2-bin zip
  libgtk-3-dev
  dosfstools ntfs-3g mtools fdisk util-linux fuse3 e2fsprogs exfatprogs exfat-fuse
  xvfb xdotool openbox x11-utils imagemagick fonts-dejavu-core fonts-dejavu-extra
  hyperfine time python3 binutils strace
  desktop-file-utils man-db dpkg-dev file
  xdg-utils pkexec
)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

SUDO=""
if [ "$(id -u)" -ne 0 ]; then
  command -v sudo >/dev/null || { echo "install-deps: need root or sudo to install: ${missing[*]}" >&2; exit 1; }
  SUDO=sudo
fi
# sudo resets the environment, so the front end is handed to apt-get through
# env rather than exported: no debconf question may stop an unattended install.
apt=(env DEBIAN_FRONTEND=noninteractive apt-get)
$SUDO "${apt[@]}" update -qq
$SUDO "${apt[@]}" install -y -qq --no-install-recommends "${missing[@]}"
