#!/usr/bin/env bash
# Builds the Windows programs with the mingw-w64 cross compiler and makes the installer and the
# portable zip: build-win/mirrel-VERSION-setup.exe and build-win/mirrel-VERSION-win64.zip.
# Extra arguments go to CMake's configure step (scripts/test.sh passes the Linux tool to compare).
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
cmake -S . -B build-win -G Ninja --toolchain cmake/mingw-w64-x86_64.cmake "$@" >/dev/null
cmake --build build-win -j "$(nproc)" --target all package-windows
