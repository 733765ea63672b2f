#!/usr/bin/env bash
# Runs a Windows program under Wine in the given prefix, quietly:
#   scripts/wine-run.sh PREFIX PROGRAM.exe [ARGUMENTS...]
# The prefix is made on first use by scripts/wine-prefix.sh (scripts/test.sh makes it once, before
# the tests run in parallel).
set -euo pipefail
export WINEPREFIX="$1"
shift
export WINEDEBUG="${WINEDEBUG:--all}"
# Wine writes file names in the locale's character set: under LANG=C (ASCII) a name such as
# "été.cpp" could not be made. UTF-8 then, whatever the user's language.
[[ $(locale charmap 2>/dev/null) == UTF-8 ]] || export LC_ALL=C.UTF-8
export WINEDLLOVERRIDES="${WINEDLLOVERRIDES:-mscoree,mshtml=}"  # no .NET or browser installer prompts
if [[ ! -f "$WINEPREFIX/system.reg" ]]; then
  mkdir -p "$WINEPREFIX"
  flock "$WINEPREFIX/.init-lock" bash -c \
    '[[ -f "$WINEPREFIX/system.reg" ]] || "$0" "$WINEPREFIX"' "$(dirname "$0")/wine-prefix.sh"
fi
exec wine "$@"
