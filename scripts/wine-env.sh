# Source this file: it prepares the project's own Wine prefix, a persistent wineserver and an X display.
#   QX_WINEPREFIX   prefix folder (default: <repo>/build/wineprefix); never ~/.wine
#   QX_NO_DISPLAY=1 do not start Xvfb
# After sourcing: WINEPREFIX, DISPLAY and the Wine variables are exported; call qx_wine_stop at the end.
qx_repo_root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
export WINEPREFIX="${QX_WINEPREFIX:-$qx_repo_root/build/wineprefix}"
export WINEDEBUG="${WINEDEBUG:--all}"
export WINEDLLOVERRIDES="${WINEDLLOVERRIDES:-mscoree,mshtml=;winemenubuilder.exe=d;winedbg.exe=d}"
export WINEARCH=win64

qx_wine_quiet() { "$@" </dev/null >/dev/null 2>&1; }

qx_wine_prefix_init() {
  if [ ! -f "$WINEPREFIX/system.reg" ]; then
    echo "wine-env: creating prefix $WINEPREFIX"
    mkdir -p "$WINEPREFIX"
    qx_wine_quiet wineboot -i
    qx_wine_quiet wineserver -w
  fi
  # The server must not inherit our pipes, or every piped wine call waits for it to exit.
  qx_wine_quiet wineserver -p
  qx_wine_quiet wine winecfg -v win10
  # Crashes end at once with a status instead of starting the debugger.
  qx_wine_quiet wine reg add 'HKLM\Software\Microsoft\Windows NT\CurrentVersion\AeDebug' /v Debugger /d '' /f
  qx_wine_quiet wine cmd /c exit
}

qx_display_start() {
  if [ -n "${QX_NO_DISPLAY:-}" ]; then return 0; fi
  local fifo; fifo="$(mktemp -u)"; mkfifo "$fifo"
  Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$fifo" >/dev/null 2>&1 &
  QX_XVFB_PID=$!
  local num; read -r num <"$fifo"; rm -f "$fifo"
  export DISPLAY=":$num"
  export QX_XVFB_PID
}

qx_wine_stop() {
  wineserver -k >/dev/null 2>&1 || true
  if [ -n "${QX_XVFB_PID:-}" ]; then kill "$QX_XVFB_PID" 2>/dev/null || true; unset QX_XVFB_PID; fi
}

qx_display_start
qx_wine_prefix_init
