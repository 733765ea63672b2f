#!/usr/bin/env bash
# The Windows libgit2 of scripts/build-libgit2.sh, under the name the Windows notes give:
#   scripts/build-libgit2-windows.sh [PREFIX]
exec "$(dirname "$0")/build-libgit2.sh" windows "$@"
