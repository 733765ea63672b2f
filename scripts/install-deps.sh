#!/usr/bin/env bash
# Installs the Debian 12 packages that building and testing Mirrel need.
# Does nothing when they are all present already.
#   scripts/install-deps.sh          build + tests
#   scripts/install-deps.sh bench    also the peers and trees the benchmarks compare against
set -euo pipefail

packages=(
  # build
  build-essential cmake ninja-build pkg-config dpkg-dev file
  qt6-base-dev qt6-qpa-plugins
  # tests
  libgtest-dev libgmock-dev libbenchmark-dev
  clang libclang-rt-14-dev
  xvfb xauth xdotool x11-utils desktop-file-utils groff-base lintian appstream jq zsh
  dbus dbus-x11 at-spi2-core python3-pyatspi
  # the Windows build: cross compiler, resource compiler, Wine to run it, the installer maker
  g++-mingw-w64-x86-64-posix binutils-mingw-w64-x86-64 wine wine64 fonts-wine nsis zip unzip
)
if [[ "${1:-}" == "bench" ]]; then
  packages+=(cloc sloccount gnuplot-nox imagemagick librsvg2-bin time unzip xz-utils liburing-dev
             linux-source openjdk-17-source juce-modules-source-data)
fi

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done
[[ ${#missing[@]} -eq 0 ]] && exit 0

sudo=""
[[ $(id -u) -ne 0 ]] && sudo="sudo"
export DEBIAN_FRONTEND=noninteractive
$sudo apt-get update -qq
$sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
