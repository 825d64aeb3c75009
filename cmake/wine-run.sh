#!/bin/sh
# Runs a Windows executable under Wine in the project's own prefix (never ~/.wine).
# scripts/wine-env.sh prepares the prefix, the persistent server and the display, and marks the
# prefix as its own: any other prefix is refused, so that tests never install printers or write
# registry values into someone's own prefix.
: "${WINEPREFIX:?WINEPREFIX must be set (source scripts/wine-env.sh)}"
if [ ! -f "$WINEPREFIX/qx-prefix" ]; then
  echo "wine-run: $WINEPREFIX was not prepared by scripts/wine-env.sh; refusing to run in it" >&2
  exit 125
fi
export WINEDEBUG="${WINEDEBUG:--all}"
export WINEDLLOVERRIDES="${WINEDLLOVERRIDES:-mscoree,mshtml=;winemenubuilder.exe=d;winedbg.exe=d}"
exec wine "$@"
