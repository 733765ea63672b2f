#!/usr/bin/env bash
# Installs what is missing, builds Mirrel and starts its window.
# Shares build/ with scripts/test.sh, so it builds only the program and leaves the options alone.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
cmake -S . -B build -G Ninja >/dev/null
cmake --build build --target mirrel
exec build/app/mirrel "$@"
