#!/usr/bin/env bash
# `cpack -G DEB` makes a package that declares its libraries and Qt's window-system plugin, and holds
# the installed files under /usr.
set -euo pipefail
build=$1
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
cpack --config "$build/CPackConfig.cmake" -G DEB -B "$out" >/dev/null
deb=$(ls "$out"/mirrel_*.deb)

status=0
[[ $(basename "$deb") == mirrel_1.0.0.1_$(dpkg --print-architecture).deb ]] || { echo "name: $deb"; status=1; }
depends=$(dpkg-deb -f "$deb" Depends)
for needed in libqt6widgets6 libqt6gui6 libqt6core6 libstdc++6 libc6 qt6-qpa-plugins; do
  grep -q "\b$needed\b" <<<"$depends" || { echo "Depends lacks $needed: $depends"; status=1; }
done
# Exactly the installed files: nothing from the tests or benchmarks slips in.
contents=$(dpkg-deb -c "$deb" | awk '$1 !~ /^d/ {print $NF}' | sort)
expected=$(sort <<'LIST'
./usr/bin/mirrel
./usr/bin/mirrel-count
./usr/share/bash-completion/completions/mirrel-count
./usr/share/applications/mirrel.desktop
./usr/share/icons/hicolor/16x16/apps/mirrel.png
./usr/share/icons/hicolor/32x32/apps/mirrel.png
./usr/share/icons/hicolor/48x48/apps/mirrel.png
./usr/share/icons/hicolor/scalable/apps/mirrel.svg
./usr/share/man/man1/mirrel-count.1
./usr/share/man/man1/mirrel.1
./usr/share/mirrel/help/index.html
./usr/share/zsh/vendor-completions/_mirrel-count
LIST
)
[[ "$contents" == "$expected" ]] || { echo "package contents differ:"; diff <(echo "$expected") <(echo "$contents"); status=1; }
exit $status
