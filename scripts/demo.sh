#!/usr/bin/env bash
# The program's main job on a demo printer, under Wine in the project's own prefix (build/demo-prefix).
# For now: builds the program, switches the debug log on, starts the program for a printer command line,
# and shows what it did (its debug log).
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cd "$root"
"$root/scripts/deps.sh"
"$root/scripts/build.sh" win64
export QX_WINEPREFIX="$root/build/demo-prefix"
source "$root/scripts/wine-env.sh"
trap qx_wine_stop EXIT
qx_wine_quiet wine reg add 'HKCU\SOFTWARE\ORVEX\KVZ3' /v Q_SIC /t REG_DWORD /d 1 /f
tempdir="$(winepath -u "$(wine cmd /c echo %TEMP% 2>/dev/null | tr -d '\r')")"
log="$tempdir/Q_S40IC.LOG"
rm -f "$log"
echo "demo: starting Q_S40IC.EXE for printer \"Demo Printer\""
set +e
wine build/win64/bin/Q_S40IC.EXE '/P "Demo Printer" /D "ORVEX Demo Driver" /O "USB001" /EF "HKCU"' </dev/null
rc=$?
set -e
echo "demo: exit code $rc"
echo "demo: debug log $log"
[ -f "$log" ] && cat "$log" || echo "(no log written)"
