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
# A program that starts while the prefix's server is going away cannot connect to it and runs
# nothing: Wine says "a wine server seems to be running, but I cannot connect to it" and gives up.
# Only then is the program started again, once the old server has had a moment to end; a start
# that ran nothing leaves nothing on standard error, so the program's own errors are what callers
# see. Standard error goes to a file, not a pipe, and is passed on when the program ends: a pipe
# would stay open as long as any process Wine leaves behind (its desktop, its server) and the run
# would never end.
errors=$(mktemp)
trap 'rm -f "$errors"' EXIT
for attempt in 1 2 3; do
  status=0
  wine "$@" 2>"$errors" || status=$?
  if ! grep -q "wine server seems to be running, but I cannot connect" "$errors"; then
    cat "$errors" >&2
    exit "$status"
  fi
  sleep 2
done
cat "$errors" >&2
echo "wine-run.sh: Wine could not reach its server in 3 starts" >&2
exit "$status"
