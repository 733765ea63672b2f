#!/usr/bin/env bash
# Builds the Windows programs with the mingw-w64 cross compiler and makes the installer and the
# portable zip: build-win/mirrel-VERSION-setup.exe and build-win/mirrel-VERSION-win64.zip.
# Extra arguments go to CMake's configure step (scripts/test.sh passes the Linux tool to compare).
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
# libgit2 for mirrel-count.exe's git options, built once into a cache outside the clone and found
# there later. When it cannot be had, the programs are built without the git options.
source scripts/lib/libgit2.sh
libgit2=$(libgit2_prefix windows)
cmake -S . -B build-win -G Ninja --toolchain cmake/mingw-w64-x86_64.cmake \
  -DMIRREL_LIBGIT2_PREFIX="$libgit2" "$@" >/dev/null
cmake --build build-win -j "$(nproc)" --target all package-windows
