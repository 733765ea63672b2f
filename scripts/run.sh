#!/usr/bin/env bash
# Installs what is missing, builds Mirrel and starts its window.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
cmake -S . -B build -G Ninja -DMIRREL_TESTS=OFF -DMIRREL_BENCH=OFF >/dev/null
cmake --build build
exec build/app/mirrel "$@"
