# The environment of every Wine run (sourced by wine-prefix.sh and wine-run.sh, WINEPREFIX set).
# Wine keeps to the prefix: its home directory is a folder inside it, and its menu builder, which
# would put icons and menu entries for installed programs under ~/.local, is switched off. Quiet,
# and no prompts to install .NET or a browser.
export WINEDEBUG="${WINEDEBUG:--all}"
export WINEDLLOVERRIDES="${WINEDLLOVERRIDES:-mscoree,mshtml=}"
[[ "$WINEDLLOVERRIDES" == *winemenubuilder* ]] || WINEDLLOVERRIDES+=";winemenubuilder.exe=d"
export HOME="$WINEPREFIX/home"
unset XDG_CONFIG_HOME XDG_DATA_HOME XDG_CACHE_HOME XDG_STATE_HOME
mkdir -p "$HOME"
# Wine writes file names in the locale's character set: under LANG=C (ASCII) a name such as
# "été.cpp" could not be made. UTF-8 then, whatever the user's language.
[[ $(locale charmap 2>/dev/null) == UTF-8 ]] || export LC_ALL=C.UTF-8
