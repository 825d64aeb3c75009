# Source this file: it prepares the project's own Wine prefix, a persistent wineserver and an X display.
#   QX_WINEPREFIX   prefix folder (default: <repo>/build/wineprefix); never ~/.wine
#   QX_NO_DISPLAY=1 do not start Xvfb
# After sourcing: WINEPREFIX, DISPLAY and the Wine variables are exported; call qx_wine_stop at the end
# (or qx_wine_stop_at_exit once, which stops the server and the display when the shell ends or is
# interrupted). Sourcing fails (status 1) for a folder that holds a prefix this script did not make.
#
# A prefix made here carries the marker file "qx-prefix" (QX_PREFIX_MARKER); cmake/wine-run.sh refuses
# any prefix without it, so a shell whose WINEPREFIX names someone's own prefix cannot install test
# printers there. One session at a time uses a prefix (its wineserver is shared by all its
# programs): a second one waits for the first to stop.
qx_repo_root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
# shellcheck source=scripts/display.sh
source "$qx_repo_root/scripts/display.sh"
export QX_PREFIX_MARKER="qx-prefix"
export WINEPREFIX="${QX_WINEPREFIX:-$qx_repo_root/build/wineprefix}"
export WINEDEBUG="${WINEDEBUG:--all}"
export WINEDLLOVERRIDES="${WINEDLLOVERRIDES:-mscoree,mshtml=;winemenubuilder.exe=d;winedbg.exe=d}"
export WINEARCH=win64

# The server and the display must not inherit our pipes (or every piped wine call waits for them to
# exit) nor the session lock (fd 9).
qx_wine_quiet() { "$@" </dev/null >/dev/null 2>&1 9>&-; }

# True when the prefix may be used: it carries the marker; or it is new (no prefix files yet); or it
# is an unmarked prefix inside this checkout's build folder, made by this script before it wrote
# markers. The marker is written for the last two.
qx_wine_prefix_claim() {
  if [ -f "$WINEPREFIX/$QX_PREFIX_MARKER" ]; then return 0; fi
  if [ -e "$WINEPREFIX/system.reg" ] || [ -e "$WINEPREFIX/drive_c" ]; then
    case "$(cd "$WINEPREFIX" && pwd -P)/" in
      "$(cd "$qx_repo_root" && pwd -P)/build/"*) ;;
      *) echo "wine-env: $WINEPREFIX holds a Wine prefix that scripts/wine-env.sh did not make; not using it" >&2
         return 1 ;;
    esac
  fi
  mkdir -p "$WINEPREFIX" && echo "made by scripts/wine-env.sh of $qx_repo_root" >"$WINEPREFIX/$QX_PREFIX_MARKER"
}

# Waits until no other session uses the prefix, then holds it (fd 9) until qx_wine_stop.
qx_wine_session_lock() {
  exec 9>"$WINEPREFIX.lock"
  if ! flock -n 9; then
    echo "wine-env: another session uses $WINEPREFIX; waiting for it to end" >&2
    flock 9
  fi
}

qx_wine_prefix_init() {
  if [ ! -f "$WINEPREFIX/system.reg" ]; then
    echo "wine-env: creating prefix $WINEPREFIX"
    qx_wine_quiet wineboot -i
    qx_wine_quiet wineserver -w
  fi
  qx_wine_quiet wineserver -p
  qx_wine_quiet wine winecfg -v win10
  # Crashes end at once with a status instead of starting the debugger.
  qx_wine_quiet wine reg add 'HKLM\Software\Microsoft\Windows NT\CurrentVersion\AeDebug' /v Debugger /d '' /f
  qx_wine_quiet wine cmd /c exit
}

qx_display_start() {
  if [ -n "${QX_NO_DISPLAY:-}" ]; then return 0; fi
  qx_xvfb_start
}

# Stops this session's server and display and lets a waiting session go.
qx_wine_stop() {
  wineserver -k >/dev/null 2>&1 9>&- || true
  if [ -n "${QX_XVFB_PID:-}" ]; then
    qx_xvfb_stop "$QX_XVFB_PID" "${QX_XVFB_START:-}"
    unset QX_XVFB_PID QX_XVFB_START
  fi
  exec 9>&-
}

# Stops the session when the shell exits, also after an interrupt or a termination.
qx_wine_stop_at_exit() {
  trap 'qx_wine_stop' EXIT
  trap 'exit 130' INT
  trap 'exit 143' TERM
}

if qx_wine_prefix_claim; then
  qx_wine_session_lock
  qx_display_start
  qx_wine_prefix_init
else
  unset WINEPREFIX
  false
fi
