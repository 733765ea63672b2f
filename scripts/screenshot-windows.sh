#!/usr/bin/env bash
# Makes docs/mirrel-windows.png and docs/mirrel-windows-breakdown.png again: builds the Windows
# programs, starts mirrel.exe under Wine and Xvfb, counts a copy of Mirrel's own sources through
# the window and saves it once the count is complete, then its breakdown (Ctrl+B). Needs ImageMagick's `import`, from the optional group: scripts/install-deps.sh bench
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
command -v import >/dev/null || { echo "screenshot-windows.sh: needs ImageMagick (scripts/install-deps.sh bench)" >&2; exit 1; }
cmake -S . -B build-win -G Ninja --toolchain cmake/mingw-w64-x86_64.cmake -DMIRREL_TESTS=ON >/dev/null
cmake --build build-win --target mirrel window-probe
prefix="$PWD/build-win/wineprefix-shots"  # its own: Wine draws the window frames there
[[ -f "$prefix/system.reg" ]] || scripts/wine-prefix.sh "$prefix"
mkdir -p docs
timeout 180 tests/smoke/with-xvfb.sh /usr/bin/python3 scripts/screenshot-windows.py \
  "$PWD/scripts/wine-run.sh" "$prefix" "$PWD/build-win/app/win32/mirrel.exe" \
  "$PWD/build-win/tests/windows/window-probe.exe" "$PWD" "$PWD/docs/mirrel-windows.png"
WINEPREFIX="$prefix" wineserver -k 2>/dev/null || true
