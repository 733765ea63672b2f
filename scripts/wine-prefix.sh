#!/usr/bin/env bash
# Makes the Wine prefix the Windows tests run in: scripts/wine-prefix.sh PREFIX
# Wine links the user's folders (Desktop, Documents, ...) to the home directory; here they become
# plain folders inside the prefix, so that what the tests do there stays in the prefix.
set -euo pipefail
export WINEPREFIX="$1"
mkdir -p "$WINEPREFIX"
source "$(dirname "$0")/lib/wine-env.sh"
wineboot -i >/dev/null 2>&1
wineserver -w
for link in "$WINEPREFIX"/drive_c/users/*/*; do
  if [[ -L "$link" ]]; then
    rm "$link"
    mkdir "$link"
  fi
done
