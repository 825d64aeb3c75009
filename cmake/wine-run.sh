#!/bin/sh
# Runs a Windows executable under Wine in the project's own prefix (never ~/.wine).
# scripts/wine-env.sh prepares the prefix, the persistent server and the display.
: "${WINEPREFIX:?WINEPREFIX must be set (source scripts/wine-env.sh)}"
export WINEDEBUG="${WINEDEBUG:--all}"
export WINEDLLOVERRIDES="${WINEDLLOVERRIDES:-mscoree,mshtml=;winemenubuilder.exe=d;winedbg.exe=d}"
exec wine "$@"
