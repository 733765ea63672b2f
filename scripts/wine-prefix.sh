#!/usr/bin/env bash
# Makes the Wine prefix the Windows tests run in: scripts/wine-prefix.sh PREFIX
# Wine links the user's folders (Desktop, Documents, ...) to the home directory; here they become
# plain folders inside the prefix, so that what the tests do there never reaches a real home.
set -euo pipefail
export WINEPREFIX="$1" WINEDEBUG="${WINEDEBUG:--all}" WINEDLLOVERRIDES="${WINEDLLOVERRIDES:-mscoree,mshtml=}"
# Wine writes file names in the locale's character set: under LANG=C (ASCII) a name such as
# "été.cpp" could not be made. UTF-8 then, whatever the user's language.
[[ $(locale charmap 2>/dev/null) == UTF-8 ]] || export LC_ALL=C.UTF-8
mkdir -p "$WINEPREFIX"
wineboot -i >/dev/null 2>&1
wineserver -w
for link in "$WINEPREFIX"/drive_c/users/*/*; do
  if [[ -L "$link" ]]; then
    rm "$link"
    mkdir "$link"
  fi
done
