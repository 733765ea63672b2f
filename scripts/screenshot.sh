#!/usr/bin/env bash
# Makes the screenshots in docs/ again: builds mirrel, starts it under Xvfb, counts a copy of its own
# sources through the window and saves docs/mirrel-window.png, docs/mirrel-count.png,
# docs/mirrel-breakdown.png and, of a clone of the repository, the History view
# docs/mirrel-history.png; then the page of mirrel-count --format html over the same sources in
# headless Chromium, docs/mirrel-page.png.
# Needs ImageMagick's `import`, from the optional group: scripts/install-deps.sh bench
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
command -v import >/dev/null || { echo "screenshot.sh: needs ImageMagick (scripts/install-deps.sh bench)" >&2; exit 1; }
cmake -S . -B build -G Ninja >/dev/null
cmake --build build --target mirrel mirrel-count
mkdir -p docs
timeout 180 tests/smoke/with-xvfb.sh dbus-run-session -- \
  /usr/bin/python3 scripts/screenshot.py "$PWD/build/app/mirrel" "$PWD" "$PWD/docs" 2> >(grep -v dbus-daemon >&2)

# The page, from a copy of the sources at the same tidy path the window shows.
shown=/tmp/mirrel-screenshot/mirrel
work=$(mktemp -d)
trap 'rm -rf "$work" /tmp/mirrel-screenshot' EXIT
mkdir -p "$shown"
for top in platform engine cli ui app res; do cp -r "$top" "$shown/"; done
build/cli/mirrel-count --type all --format html "$shown" >"$work/page.html"
chromium --headless --no-sandbox --disable-gpu --disable-quic --no-first-run \
  --disable-background-networking --disable-component-update --disable-sync \
  --user-data-dir="$work/profile" --hide-scrollbars --window-size=1040,1500 \
  --screenshot="$PWD/docs/mirrel-page.png" "file://$work/page.html" 2>/dev/null
echo "the page: docs/mirrel-page.png"
