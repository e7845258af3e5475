#!/usr/bin/env bash
# Installs the Debian packages that building, running and testing Tarnwick need; only the
# packages that are missing are installed, so a prepared machine skips the network. Runs
# apt-get through sudo when not run as root.
set -euo pipefail
packages=(
  build-essential cmake pkg-config
  freeglut3-dev libglew-dev libglu1-mesa-dev libx11-dev
  liblodepng-dev libstb-dev console-data zlib1g-dev
  libgtest-dev libbenchmark-dev fuse3 libfuse3-dev xfsprogs
  xvfb xauth xdotool x11-apps x11-xserver-utils imagemagick
  clang clang-format
)

as_root() {
  if [ "$(id -u)" -eq 0 ]; then "$@"; else sudo "$@"; fi
}

install_missing() {
  local missing=()
  for p in "$@"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
  done
  if [ ${#missing[@]} -gt 0 ]; then
    as_root apt-get update -qq
    as_root env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq "${missing[@]}"
  fi
}

install_missing "${packages[@]}"
# libFuzzer and the sanitizers' runtime come with the clang that is installed.
clang_major=$(clang --version | sed -n 's/.*clang version \([0-9]*\).*/\1/p' | head -1)
install_missing "libclang-rt-${clang_major}-dev"
