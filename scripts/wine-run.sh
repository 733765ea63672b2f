#!/usr/bin/env bash
# Runs a Windows program under Wine in the given prefix, quietly:
#   scripts/wine-run.sh PREFIX PROGRAM.exe [ARGUMENTS...]
# The prefix is made on first use by scripts/wine-prefix.sh (scripts/test.sh makes it once, before
# the tests run in parallel). Wine's home directory is a folder inside the prefix.
set -euo pipefail
export WINEPREFIX="$1"
shift
mkdir -p "$WINEPREFIX"
source "$(dirname "$0")/lib/wine-env.sh"  # nothing outside the prefix
if [[ ! -f "$WINEPREFIX/system.reg" ]]; then
  flock "$WINEPREFIX/.init-lock" bash -c \
    '[[ -f "$WINEPREFIX/system.reg" ]] || "$0" "$WINEPREFIX"' "$(dirname "$0")/wine-prefix.sh"
fi
exec wine "$@"
