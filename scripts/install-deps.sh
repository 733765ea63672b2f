#!/usr/bin/env bash
# Installs the Debian 12 packages that one purpose needs, and nothing when they are all present:
#   scripts/install-deps.sh run      building and running the window and mirrel-count
#   scripts/install-deps.sh test     also the tests, the sanitizer builds and the Windows build (default)
#   scripts/install-deps.sh bench    also the peers and source trees the benchmarks compare against
set -euo pipefail
purpose=${1:-test}

# libgit2-dev (found through pkg-config) brings mirrel-count's git options and their runtime;
# dpkg-dev unpacks the sources that scripts/build-libgit2.sh builds the static libgit2 from
run=(g++ cmake ninja-build pkg-config qt6-base-dev qt6-qpa-plugins libgit2-dev dpkg-dev)
test=(
  build-essential dpkg-dev file locales
  libgtest-dev libgmock-dev libbenchmark-dev
  # git makes the repositories that the git options' tests count
  git
  clang libclang-rt-14-dev
  xvfb xauth xdotool x11-utils desktop-file-utils groff-base lintian appstream jq zsh python3
  # the breakdown page is checked in a headless browser driven over WebDriver
  chromium chromium-driver
  dbus dbus-x11 at-spi2-core python3-pyatspi
  # the Windows build: cross compiler, resource compiler, Wine to run it, the installer maker
  g++-mingw-w64-x86-64-posix binutils-mingw-w64-x86-64 wine wine64 fonts-wine nsis zip unzip
)
bench=(cloc sloccount ohcount gnuplot-nox imagemagick librsvg2-bin time unzip xz-utils liburing-dev
       fd-find ripgrep
       # the main thread's share of the CPU and the futex calls (bench/thread-share)
       linux-perf strace
       linux-source openjdk-17-source juce-modules-source-data)

case $purpose in
  run) packages=("${run[@]}") ;;
  test) packages=("${run[@]}" "${test[@]}") ;;
  bench) packages=("${run[@]}" "${test[@]}" "${bench[@]}") ;;
  *) echo "usage: scripts/install-deps.sh [run|test|bench]" >&2; exit 2 ;;
esac

sudo=""
[[ $(id -u) -ne 0 ]] && sudo="sudo"

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done
if [[ ${#missing[@]} -gt 0 ]]; then
  export DEBIAN_FRONTEND=noninteractive
  $sudo apt-get update -qq
  $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

# A test checks that the reasons Mirrel gives stay English under another language: it needs one.
if [[ $purpose != run ]] && ! locale -a 2>/dev/null | grep -qx 'de_DE.utf8'; then
  $sudo sed -i 's/^# *\(de_DE.UTF-8 UTF-8\)/\1/' /etc/locale.gen
  grep -qx 'de_DE.UTF-8 UTF-8' /etc/locale.gen || echo 'de_DE.UTF-8 UTF-8' | $sudo tee -a /etc/locale.gen >/dev/null
  $sudo locale-gen >/dev/null
fi
