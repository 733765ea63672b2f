#!/usr/bin/env bash
# Installs what building and running Mirrel needs (and is missing), builds it and starts its window.
# Shares build/ with scripts/test.sh, so it builds only the program and leaves the options alone:
# a fresh build/ has the tests off, one that scripts/test.sh configured keeps them on.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh run
cmake -S . -B build -G Ninja >/dev/null
cmake --build build --target mirrel
exec build/app/mirrel "$@"
