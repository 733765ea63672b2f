#!/usr/bin/env bash
# The installer installs silently into a folder of our choice, for all users (the Start menu entry
# beside the entry in HKLM), the installed programs run, and the uninstaller leaves nothing behind:
# no file, no folder, no Start menu entry, no entry in the list of installed programs. Wine's menu
# builder stays off: nothing is made for the desktop's menus, inside the prefix or out of it.
# A build with the git options ships the licences of the libraries linked into mirrel-count.exe
# (THIRD-PARTY.txt), and nothing else for them: they are linked in statically.
#   check-installer.sh WINE_RUN PREFIX SETUP.exe ZIP git|nogit
set -euo pipefail
wine_run=$1 prefix=$2 setup=$3 zip=$4 git=$5
win() { "$wine_run" "$prefix" "$@"; }
fail() { echo "FAIL: $*"; exit 1; }

folder='C:\MirrelInstallTest'
unix_folder="$prefix/drive_c/MirrelInstallTest"
key='HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall\Mirrel'
all_users_menu="$prefix/drive_c/ProgramData/Microsoft/Windows/Start Menu/Programs"
# What an earlier run that stopped part-way may have left.
rm -rf "$unix_folder"
find "$prefix/drive_c" -iname 'Mirrel.lnk' -path '*Start Menu*' -delete
tree=$(mktemp -d)
out=$(mktemp)
trap 'rm -rf "$tree" "$out"' EXIT

win "$setup" /S "/D=$folder"
files=(mirrel.exe mirrel-count.exe LICENSE.txt help/index.html uninstall.exe)
[[ $git == git ]] && files+=(THIRD-PARTY.txt)
for f in "${files[@]}"; do
  [[ -f "$unix_folder/$f" ]] || fail "$f was not installed"
done
# The zip holds what the installer installs, less the uninstaller.
installed=$(cd "$unix_folder" && find . -type f ! -name uninstall.exe | sed 's|^\./||' | sort)
zipped=$(unzip -Z1 "$zip" | grep -v '/$' | sed 's|^[^/]*/||' | sort)
[[ "$installed" == "$zipped" ]] || fail "zip and installer differ: [$zipped] [$installed]"
win reg query "$key" >"$out" </dev/null || true
grep -q "DisplayVersion" "$out" || fail "no entry in the installed programs"
[[ -f "$all_users_menu/Mirrel.lnk" ]] || fail "no Start menu entry for all users"
own=$(find "$prefix/drive_c/users" -iname 'Mirrel.lnk')
[[ -z "$own" ]] || fail "a Start menu entry for one user only: $own"
made=$(find "$prefix/home" -ipath '*mirrel*' 2>/dev/null || true)
[[ -z "$made" ]] || fail "Wine's menu builder made: $made"

# The installed tool counts.
printf 'a\r\nb\r\n' > "$tree/a.cpp"
printf 'c\n' > "$tree/b.h"
# Through a file, not a pipe: a Wine process started meanwhile may keep a pipe open long after.
win "$folder\\mirrel-count.exe" --type cpp "Z:${tree//\//\\}" >"$out" </dev/null
total=$(cat "$out")
[[ "$total" == "3" ]] || fail "installed mirrel-count.exe printed '$total'"
if [[ $git == git ]]; then
  git -C "$tree" init -q && git -C "$tree" add a.cpp &&
    git -C "$tree" -c user.name=t -c user.email=t@example.org commit -qm one
  win "$folder\\mirrel-count.exe" --type cpp --rev HEAD "Z:${tree//\//\\}" >"$out" </dev/null
  total=$(cat "$out")
  [[ "$total" == "2" ]] || fail "installed mirrel-count.exe --rev HEAD printed '$total'"
fi

# The uninstaller copies itself away and returns at once; its copy removes the folder.
win "$folder\\uninstall.exe" /S
for _ in $(seq 1 60); do
  [[ -d "$unix_folder" ]] || break
  sleep 0.5
done
[[ ! -e "$unix_folder" ]] || fail "left behind: $(find "$unix_folder")"
[[ ! -e "$all_users_menu/Mirrel.lnk" ]] || fail "the Start menu entry is left behind"
if win reg query "$key" >/dev/null 2>&1; then fail "the installed programs still list Mirrel"; fi
echo "installer: installs, runs and uninstalls cleanly"
