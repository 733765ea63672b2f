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
