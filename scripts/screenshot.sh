#!/usr/bin/env bash
# Makes the screenshots in docs/ again: builds mirrel, starts it under Xvfb, counts a copy of its own
# sources through the window and saves docs/mirrel-window.png and docs/mirrel-count.png.
# Needs ImageMagick's `import`, from the optional group: scripts/install-deps.sh bench
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
command -v import >/dev/null || { echo "screenshot.sh: needs ImageMagick (scripts/install-deps.sh bench)" >&2; exit 1; }
cmake -S . -B build -G Ninja >/dev/null
cmake --build build --target mirrel
mkdir -p docs
timeout 180 tests/smoke/with-xvfb.sh dbus-run-session -- \
  /usr/bin/python3 scripts/screenshot.py "$PWD/build/app/mirrel" "$PWD" "$PWD/docs" 2> >(grep -v dbus-daemon >&2)
