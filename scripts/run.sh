#!/usr/bin/env bash
# Installs what building and running Mirrel needs (and is missing), builds it and starts its window.
# Shares build/ with scripts/test.sh, so it builds only the program and leaves the options alone:
# a fresh build/ has the tests off, one that scripts/test.sh configured keeps them on.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh run
# libgit2 linked in statically, local repositories only: the git options start faster than with the
# system's shared one, which stays the fallback.
source scripts/lib/libgit2.sh
cmake -S . -B build -G Ninja -DMIRREL_LIBGIT2_PREFIX="$(libgit2_prefix linux)" >/dev/null
cmake --build build --target mirrel
exec build/app/mirrel "$@"
