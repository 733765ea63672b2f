#!/usr/bin/env bash
# `cpack -G DEB` makes a package that declares its libraries and Qt's window-system plugin, holds
# the installed files under /usr, carries the license, and that lintian accepts without an error or
# a warning.
#   check-deb.sh BUILD_DIR VERSION LICENSE
set -euo pipefail
build=$1
version=$2
license=$3
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
cpack --config "$build/CPackConfig.cmake" -G DEB -B "$out" >/dev/null
deb=$(ls "$out"/mirrel_*.deb)

status=0
[[ $(basename "$deb") == mirrel_${version}_$(dpkg --print-architecture).deb ]] || { echo "name: $deb"; status=1; }
depends=$(dpkg-deb -f "$deb" Depends)
dpkg-deb -x "$deb" "$out/root"
# libgit2 is the system's, or linked in (MIRREL_LIBGIT2_PREFIX) with the system's zlib beside it.
git=$out/root/usr/libexec/mirrel/mirrel-count-git
libgit2=libgit2-1.5
readelf -d "$git" | grep -q 'NEEDED.*libgit2' || libgit2=zlib1g
for needed in libqt6widgets6 libqt6gui6 libqt6core6 libstdc++6 libc6 qt6-qpa-plugins $libgit2; do
  grep -q "\b$needed\b" <<<"$depends" || { echo "Depends lacks $needed: $depends"; status=1; }
done
# Exactly the installed files: nothing from the tests or benchmarks slips in.
contents=$(dpkg-deb -c "$deb" | awk '$1 !~ /^d/ {print $NF}' | sort)
expected=$(sort <<'LIST'
./usr/bin/mirrel
./usr/bin/mirrel-count
./usr/libexec/mirrel/mirrel-count-git
./usr/share/bash-completion/completions/mirrel-count
./usr/share/applications/mirrel.desktop
./usr/share/doc/mirrel/changelog.gz
./usr/share/doc/mirrel/copyright
./usr/share/icons/hicolor/16x16/apps/mirrel.png
./usr/share/icons/hicolor/32x32/apps/mirrel.png
./usr/share/icons/hicolor/48x48/apps/mirrel.png
./usr/share/icons/hicolor/scalable/apps/mirrel.svg
./usr/share/man/man1/mirrel-count.1.gz
./usr/share/man/man1/mirrel.1.gz
./usr/share/metainfo/org.example.mirrel.metainfo.xml
./usr/share/mirrel/help/index.html
./usr/share/zsh/vendor-completions/_mirrel-count
LIST
)
[[ "$contents" == "$expected" ]] || { echo "package contents differ:"; diff <(echo "$expected") <(echo "$contents"); status=1; }

# The copyright file carries LICENSE: its notice, and its text word for word (DEP-5 indents each
# line by one space and writes an empty line as " .").
copyright=$out/root/usr/share/doc/mirrel/copyright
notice=$(sed -n 's/^Copyright (c) //p' "$license")
grep -qxF "Copyright: $notice" "$copyright" || { echo "copyright lacks the notice: $notice"; status=1; }
text=$(sed -n '/^Permission is hereby granted/,$p' "$license")
carried=$(awk '/^License: Expat$/ { on = 1; next } on && /^$/ { exit } on' "$copyright" | sed 's/^ //; s/^\.$//')
[[ -n "$text" && "$text" == "$carried" ]] || { echo "copyright does not carry LICENSE:"; diff <(echo "$text") <(echo "$carried"); status=1; }

# Debian's own checker: no error, no warning (information and pedantic tags are not counted).
if ! report=$(lintian --fail-on error,warning "$deb" 2>&1); then
  echo "lintian $(lintian --print-version):"; echo "$report"; status=1
fi
exit $status
