#!/usr/bin/env bash
# `cmake --install` into a scratch prefix puts every file where a desktop expects it.
set -euo pipefail
build=$1
prefix=$(mktemp -d)
trap 'rm -rf "$prefix"' EXIT
cmake --install "$build" --prefix "$prefix" >/dev/null

expected=(
  bin/mirrel
  bin/mirrel-count
  share/applications/mirrel.desktop
  share/icons/hicolor/16x16/apps/mirrel.png
  share/icons/hicolor/32x32/apps/mirrel.png
  share/icons/hicolor/48x48/apps/mirrel.png
  share/icons/hicolor/scalable/apps/mirrel.svg
  share/man/man1/mirrel.1
  share/man/man1/mirrel-count.1
  share/mirrel/help/index.html
  share/bash-completion/completions/mirrel-count
  share/zsh/vendor-completions/_mirrel-count
)
status=0
for file in "${expected[@]}"; do
  [[ -f "$prefix/$file" ]] || { echo "missing: $file"; status=1; }
done
for program in bin/mirrel bin/mirrel-count; do
  [[ -x "$prefix/$program" ]] || { echo "not executable: $program"; status=1; }
done
for size in 16 32 48; do
  dims=$(file -b "$prefix/share/icons/hicolor/${size}x${size}/apps/mirrel.png" | grep -o '[0-9]* x [0-9]*')
  [[ "$dims" == "$size x $size" ]] || { echo "${size}x${size} icon is $dims"; status=1; }
done
version=$("$prefix/bin/mirrel-count" --version)
[[ "$version" == "mirrel-count 1.0.0.1" ]] || { echo "version: $version"; status=1; }
# The installed page must be where F1 looks for it: beside the program.
[[ -f "$prefix/bin/../share/mirrel/help/index.html" ]] || status=1
exit $status
