#!/usr/bin/env bash
# `cmake --install` into a scratch prefix puts every file where a desktop expects it.
#   check-install.sh BUILD_DIR VERSION
set -euo pipefail
build=$1
version=$2
prefix=$(mktemp -d)
trap 'rm -rf "$prefix"' EXIT
cmake --install "$build" --prefix "$prefix" >/dev/null

expected=(
  bin/mirrel
  bin/mirrel-count
  share/applications/mirrel.desktop
  share/metainfo/org.example.mirrel.metainfo.xml
  share/icons/hicolor/16x16/apps/mirrel.png
  share/icons/hicolor/32x32/apps/mirrel.png
  share/icons/hicolor/48x48/apps/mirrel.png
  share/icons/hicolor/scalable/apps/mirrel.svg
  share/man/man1/mirrel.1.gz
  share/man/man1/mirrel-count.1.gz
  share/mirrel/help/index.html
  share/doc/mirrel/copyright
  share/doc/mirrel/changelog.gz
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
said=$("$prefix/bin/mirrel-count" --version)
[[ "$said" == "mirrel-count $version" ]] || { echo "version: $said"; status=1; }
# Every page and file that names the version names this one.
for page in mirrel mirrel-count; do
  [[ $(zcat "$prefix/share/man/man1/$page.1.gz" | sed -n 1p) == *"\"Mirrel $version\""* ]] \
    || { echo "$page.1 does not name $version"; status=1; }
done
grep -qF "<p>Mirrel $version</p>" "$prefix/share/mirrel/help/index.html" || { echo "help page"; status=1; }
[[ $(zcat "$prefix/share/doc/mirrel/changelog.gz" | sed -n 1p) == "mirrel ($version) "* ]] \
  || { echo "changelog does not start with $version"; status=1; }
# Software centres take the metainfo only when appstreamcli finds no error and no warning in it.
metainfo=$prefix/share/metainfo/org.example.mirrel.metainfo.xml
grep -qF "<release version=\"$version\"" "$metainfo" || { echo "metainfo release"; status=1; }
report=$(appstreamcli validate --no-net "$metainfo" 2>&1) && ! grep -q '^[EW]:' <<<"$report" \
  || { echo "appstreamcli validate: $report"; status=1; }
desktop-file-validate "$prefix/share/applications/mirrel.desktop" || status=1
# The installed page must be where F1 looks for it: beside the program.
[[ -f "$prefix/bin/../share/mirrel/help/index.html" ]] || status=1
exit $status
