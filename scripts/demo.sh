#!/usr/bin/env bash
# The program's main job, end to end, under Wine in the project's own prefix (build/demo-prefix).
#
#   scripts/demo.sh [run]          install what is missing, build, install the demo driver kit with two
#                                  printers ("ORVEX Demo Printer" on USB001, known by its name, and a
#                                  printer on USB002 known only by its port), switch the debug log on and
#                                  start the program for both as a logon does. With a display ($DISPLAY
#                                  set, QX_DEMO_HEADLESS unset) a Wine desktop with a taskbar opens where
#                                  the icons can be clicked; without one everything runs under Xvfb, the
#                                  first printer's popup is opened, and screenshots of the notification
#                                  area and of the popup (at 100 % and at 200 % display scale) are
#                                  saved (their paths are printed).
#   scripts/demo.sh stop           close the running instances (WM_CLOSE) and stop Wine (and Xvfb)
#   scripts/demo.sh delete-printer delete the first demo printer and watch the program clean up
#   scripts/demo.sh log            show the program's debug log and the kit's event log
#
# Environment: QX_DEMO_HEADLESS=1 forces the Xvfb mode even when a display is available.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cd "$root"
# shellcheck source=scripts/display.sh
source "$root/scripts/display.sh"

printer1="ORVEX Demo Printer"
port1="USB001"
printer2="ORVEX Port Printer"
port2="USB002"
prefix="$root/build/demo-prefix"
out="$root/build/demo"
state="$out/state"
kit="$root/build/win64/kit"

# Wine environment of an already prepared demo (for the sub-commands): no new server, no new display.
demo_env() {
  if [ ! -f "$state" ]; then
    echo "demo: nothing is running (start it with scripts/demo.sh)" >&2
    exit 1
  fi
  # shellcheck disable=SC1090
  source "$state"
  export WINEPREFIX="$prefix" WINEDEBUG=-all WINEARCH=win64 DISPLAY="$DEMO_DISPLAY"
  export WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d;winedbg.exe=d"
}

quiet() { "$@" </dev/null >/dev/null 2>&1; }

# The user's temporary folder of the prefix, as a Unix path.
temp_dir() { winepath -u "$(wine cmd /c echo %TEMP% 2>/dev/null </dev/null | tr -d '\r')" 2>/dev/null; }

# Runs a kit tool with its output in a file, never in a pipe (the started programs would hold it).
kit_tool() { # kit_tool OUTFILE EXE ARGS...
  local file="$1"; shift
  wine "$@" </dev/null >"$file" 2>&1
}

screenshot() { # screenshot FILE [CROP]
  local file="$1" crop="${2:-}"
  if [ -n "$crop" ]; then
    xwd -root -silent -display "$DISPLAY" | /usr/bin/convert xwd:- -crop "$crop" +repage "$file"
  else
    xwd -root -silent -display "$DISPLAY" | /usr/bin/convert xwd:- -crop 800x600+0+0 +repage "$file"
  fi
}

cmd_stop() {
  demo_env
  echo "demo: closing the tray instances"
  kit_tool "$out/stop.txt" "$kit/QXPOKE.EXE" close --timeout 15000 || true
  wineserver -k >/dev/null 2>&1 || true
  # Only the Xvfb this demo started: a remembered id may belong to another process by now.
  if [ -n "${DEMO_XVFB_PID:-}" ]; then qx_xvfb_stop "$DEMO_XVFB_PID" "${DEMO_XVFB_START:-}"; fi
  rm -f "$state"
  echo "demo: stopped"
}

cmd_log() {
  demo_env
  local tmp; tmp="$(temp_dir)"
  echo "== debug log $tmp/Q_S40IC.LOG"
  if [ -f "$tmp/Q_S40IC.LOG" ]; then iconv -f ISO-8859-1 -t UTF-8 "$tmp/Q_S40IC.LOG" | tr -d '\r'
  else echo "(no debug log written)"; fi
  echo "== kit event log $out/kit.log"
  if [ -f "$out/kit.log" ]; then cat "$out/kit.log"; else echo "(nothing recorded)"; fi
}

show_traces() { # the three traces an instance leaves for its printer
  echo "   start-up value:   $(wine reg query 'HKCU\software\Microsoft\Windows\CurrentVersion\Run' /v "$printer1" 2>/dev/null </dev/null | tr -d '\r' | grep REG_SZ || echo '(none)')"
  local file
  file="$(grep -o 'Q_S[0-9A-Fa-f]*\.tmp' "$out/paramfile1" 2>/dev/null || true)"
  if [ -n "$file" ] && [ -f "$(temp_dir)/$file" ]; then echo "   parameter file:   $file (present)"
  else echo "   parameter file:   ${file:-?} (gone)"; fi
  if wine reg query 'HKCU\Software\ORVEX\KVZ3\KVZData\QXLTarget' /s 2>/dev/null </dev/null | tr -d '\r' | grep -q "$printer1"; then
    echo "   monitored entry:  present"
  else
    echo "   monitored entry:  (none)"
  fi
}

cmd_delete_printer() {
  demo_env
  echo "demo: before deleting \"$printer1\":"
  show_traces
  kit_tool "$out/delete.txt" "$kit/QXKITINST.EXE" delete-printer --printer "$printer1" || { cat "$out/delete.txt"; exit 1; }
  echo "demo: printer deleted through the spooler; waiting for its instance (pid ${DEMO_PID1:-?}) to notice"
  local ended=0
  for _ in $(seq 1 60); do
    if ! wine "$kit/QXPOKE.EXE" list </dev/null 2>/dev/null | tr -d '\r' | grep -q "	${DEMO_PID1:-none}\$"; then ended=1; break; fi
    sleep 0.5
  done
  if [ "$ended" = 1 ]; then echo "demo: the instance has ended; afterwards:"; else echo "demo: the instance is still running after 30 s; afterwards:"; fi
  show_traces
}

cmd_run() {
  "$root/scripts/deps.sh"
  "$root/scripts/build.sh" win64
  mkdir -p "$out"
  if [ -f "$state" ]; then cmd_stop; fi

  local headless=1
  if [ -n "${DISPLAY:-}" ] && [ -z "${QX_DEMO_HEADLESS:-}" ]; then headless=0; fi
  export QX_WINEPREFIX="$prefix"
  if [ "$headless" = 0 ]; then export QX_NO_DISPLAY=1; fi
  # shellcheck disable=SC1091
  source "$root/scripts/wine-env.sh"
  { echo "DEMO_DISPLAY='$DISPLAY'"; echo "DEMO_XVFB_PID='${QX_XVFB_PID:-}'"; echo "DEMO_XVFB_START='${QX_XVFB_START:-}'"; } >"$state"

  # A Wine desktop with a taskbar that every process of the prefix shares: the tray lives there.
  quiet wine reg add 'HKCU\Software\Wine\Explorer' /v Desktop /d Default /f
  quiet wine reg add 'HKCU\Software\Wine\Explorer\Desktops' /v Default /d 800x600 /f
  quiet wine reg add 'HKCU\SOFTWARE\ORVEX\KVZ3' /v Q_SIC /t REG_DWORD /d 1 /f
  # The desktop already running (from the prefix warm-up) is the root-mode one: restart Wine so the
  # next program opens the virtual desktop.
  quiet wineserver -k
  quiet wineserver -w
  qx_wine_prefix_init
  local tmp; tmp="$(temp_dir)"
  rm -f "$tmp/Q_S40IC.LOG" "$out/kit.log"
  # The kit's programs record what they are started with; their windows stay until closed.
  export QX_KIT_LOG="$out/kit.log"
  unset QX_KIT_EXIT_MS

  echo "demo: installing the driver kit and two printers"
  kit_tool "$out/install1.txt" "$kit/QXKITINST.EXE" install --printer "$printer1" --port "$port1" --startup --ink-order \
    || { cat "$out/install1.txt"; exit 1; }
  kit_tool "$out/install2.txt" "$kit/QXKITINST.EXE" install --printer "$printer2" --port "$port2" --startup --by-port \
    || { cat "$out/install2.txt"; exit 1; }
  sed 's/^/   /' "$out/install1.txt" "$out/install2.txt" | tr -d '\r' | grep -v '^ *program files\|driver "' || true
  grep -o 'Q_S[0-9A-Fa-f]*\.tmp' "$out/install1.txt" >"$out/paramfile1" || true

  echo "demo: starting the program as a logon does"
  kit_tool "$out/started.txt" "$kit/QXKITINST.EXE" start-all || { cat "$out/started.txt"; exit 1; }
  tr -d '\r' <"$out/started.txt" | sed 's/^/   /'
  local pid1
  pid1="$(tr -d '\r' <"$out/started.txt" | awk -F'\t' -v n="$printer1" '$1 == "started" && $3 == n { print $2 }')"
  echo "DEMO_PID1='$pid1'" >>"$state"

  if ! wine "$kit/QXPOKE.EXE" wait --pid "${pid1:-0}" --timeout 20000 </dev/null >/dev/null 2>&1; then
    echo "demo: the program did not open its tray window for \"$printer1\"."
    echo "      Its debug log tells why: scripts/demo.sh log"
    return 1
  fi
  echo "demo: \"$printer1\" is in the tray (process $pid1)"

  if [ "$headless" = 0 ]; then
    echo "demo: the icons are at the right end of the Wine desktop's taskbar: right-click for the menu,"
    echo "      double-click for the status window. Then: scripts/demo.sh delete-printer | log | stop"
    return 0
  fi

  sleep 2
  screenshot "$out/tray.png" 220x24+580+576
  # The popup opens at the cursor: put it near the icon, as a click would.
  xdotool mousemove 780 585 >/dev/null 2>&1 || true
  wine "$kit/QXPOKE.EXE" notify --pid "$pid1" rbuttondown </dev/null >/dev/null 2>&1
  sleep 2
  screenshot "$out/popup.png"
  wine "$kit/QXPOKE.EXE" cancel --pid "$pid1" </dev/null >/dev/null 2>&1 || true
  # The same popup at a display scale of 200 %: the prefix's DPI is read by each new process, so the
  # first printer's instance is started again with it (and the scale put back for later programs).
  kit_tool "$out/close1.txt" "$kit/QXPOKE.EXE" close --pid "$pid1" --timeout 15000 || true
  quiet wine reg add 'HKCU\Control Panel\Desktop' /v LogPixels /t REG_DWORD /d 192 /f
  kit_tool "$out/started200.txt" "$kit/QXKITINST.EXE" start-all || true
  quiet wine reg add 'HKCU\Control Panel\Desktop' /v LogPixels /t REG_DWORD /d 96 /f
  pid1="$(tr -d '\r' <"$out/started200.txt" | awk -F'\t' -v n="$printer1" '$1 == "started" && $3 == n { print $2 }')"
  echo "DEMO_PID1='$pid1'" >>"$state"
  if wine "$kit/QXPOKE.EXE" wait --pid "${pid1:-0}" --timeout 20000 </dev/null >/dev/null 2>&1; then
    sleep 2
    # At 200 % the popup is twice as tall: open it higher up so that it fits the desktop.
    xdotool mousemove 560 120 >/dev/null 2>&1 || true
    wine "$kit/QXPOKE.EXE" notify --pid "$pid1" rbuttondown </dev/null >/dev/null 2>&1
    sleep 2
    screenshot "$out/popup-200.png"
    wine "$kit/QXPOKE.EXE" cancel --pid "$pid1" </dev/null >/dev/null 2>&1 || true
  fi
  echo "demo: notification area: $out/tray.png"
  echo "demo: open popup:        $out/popup.png (100 %), $out/popup-200.png (200 %)"
  echo "demo: still running under Xvfb ($DISPLAY). Next: scripts/demo.sh delete-printer | log | stop"
}

case "${1:-run}" in
  run) cmd_run ;;
  stop) cmd_stop ;;
  delete-printer) cmd_delete_printer ;;
  log) cmd_log ;;
  *) echo "usage: scripts/demo.sh [run|stop|delete-printer|log]" >&2; exit 2 ;;
esac
