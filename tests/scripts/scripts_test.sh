#!/usr/bin/env bash
# Checks of the scripts that run as root: which Wine prefix they accept, that a session's server and
# display are stopped however it ends (and only the display it started), that two sessions on one
# prefix take turns, and which clang runtime the dependencies take. Wine, Xvfb and clang are
# replaced by small stand-ins on PATH that record how they are called, so nothing real is touched.
set -uo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
work="$(mktemp -d)"
mkdir -p "$root/build"
inbuild="$(mktemp -d "$root/build/scripts-test.XXXXXX")"
failures=0
pids=()
cleanup() {
  local p
  for p in "${pids[@]}"; do kill "$p" 2>/dev/null; done
  rm -rf "$work" "$inbuild"
}
trap cleanup EXIT

ok() { # ok DESCRIPTION CONDITION...
  local what="$1"; shift
  if "$@"; then echo "ok   $what"; else echo "FAIL $what"; failures=$((failures + 1)); fi
}
not() { ! "$@"; }
alive() { kill -0 "$1" 2>/dev/null; }
logged() { grep -qx -- "$1" "$STUB_LOG" 2>/dev/null; }
# Waits up to 10 s for a condition.
eventually() { local i; for i in $(seq 1 100); do if "$@"; then return 0; fi; sleep 0.1; done; return 1; }

# Stand-ins: each records its name and arguments; wineboot makes the prefix's registry file, Xvfb
# reports display 99 and runs until it is stopped.
stubs="$work/bin"
mkdir -p "$stubs"
export STUB_LOG="$work/calls.log"
for tool in wine wineserver; do
  printf '#!/bin/sh\necho "%s $*" >>"$STUB_LOG"\n' "$tool" >"$stubs/$tool"
done
printf '#!/bin/sh\necho "wineboot $*" >>"$STUB_LOG"\nmkdir -p "$WINEPREFIX" && : >"$WINEPREFIX/system.reg"\n' >"$stubs/wineboot"
cat >"$stubs/Xvfb" <<'STUB'
#!/bin/bash
echo "Xvfb $*" >>"$STUB_LOG"
echo 99 >&3
exec 3>&-
trap 'exit 0' TERM
while :; do sleep 0.1; done
STUB
printf '#!/bin/sh\necho "Debian clang version 17.0.6 (1)"\necho "Target: x86_64-pc-linux-gnu"\n' >"$stubs/clang"
chmod +x "$stubs"/*
export PATH="$stubs:$PATH"
unset QX_NO_DISPLAY QX_WINEPREFIX WINEPREFIX DISPLAY

echo "== cmake/wine-run.sh runs only in a prefix made by scripts/wine-env.sh"
mkdir -p "$work/foreign"; : >"$work/foreign/system.reg"
mkdir -p "$work/ours"; : >"$work/ours/qx-prefix"
: >"$STUB_LOG"
(unset WINEPREFIX; "$root/cmake/wine-run.sh" x.exe >/dev/null 2>&1); rc_unset=$?
WINEPREFIX="$work/foreign" "$root/cmake/wine-run.sh" x.exe a >/dev/null 2>&1; rc_foreign=$?
ok "no prefix given: refused" not [ "$rc_unset" -eq 0 ]
ok "a prefix without the marker: refused" [ "$rc_foreign" -eq 125 ]
ok "a refused prefix starts no Wine program" not logged "wine x.exe a"
WINEPREFIX="$work/ours" "$root/cmake/wine-run.sh" x.exe a >/dev/null 2>&1; rc_ours=$?
ok "a marked prefix: the program runs" [ "$rc_ours" -eq 0 ]
ok "a marked prefix: the program runs with its arguments" logged "wine x.exe a"

echo "== scripts/wine-env.sh makes, marks or refuses a prefix"
session() { # session PREFIX COMMANDS: sources wine-env.sh for PREFIX in a subshell, then runs COMMANDS
  local prefix="$1"; shift
  QX_WINEPREFIX="$prefix" bash -c 'source "$1/scripts/wine-env.sh" || exit 3; shift; eval "$*"' _ "$root" "$@"
}
: >"$STUB_LOG"
session "$work/new" 'qx_wine_stop' >/dev/null 2>&1; rc=$?
ok "a new prefix is made" [ "$rc" -eq 0 ]
ok "a new prefix is made with wineboot" logged "wineboot -i"
ok "a new prefix carries the marker" [ -f "$work/new/qx-prefix" ]
: >"$STUB_LOG"
session "$work/foreign" 'qx_wine_stop' >/dev/null 2>&1; rc=$?
ok "someone's own prefix: sourcing fails" [ "$rc" -eq 3 ]
ok "someone's own prefix is not marked" not [ -e "$work/foreign/qx-prefix" ]
ok "someone's own prefix: no Wine program runs in it" not grep -q '^wine' "$STUB_LOG"
mkdir -p "$inbuild/old"; : >"$inbuild/old/system.reg"
session "$inbuild/old" 'qx_wine_stop' >/dev/null 2>&1; rc=$?
ok "an unmarked prefix of an older run in build/: used" [ "$rc" -eq 0 ]
ok "an unmarked prefix of an older run in build/: marked" [ -f "$inbuild/old/qx-prefix" ]

echo "== a session stops its server and display however it ends"
for sig in TERM INT; do
  : >"$STUB_LOG"
  rm -f "$work/xvfb.pid"
  # Started directly (not through a function, which would add a subshell) so that the signal reaches
  # the shell that sourced the script; a background job starts with SIGINT ignored, as after Ctrl-C in
  # a terminal it is not, so the default is restored first.
  QX_WINEPREFIX="$work/new" PIDFILE="$work/xvfb.pid" python3 -c \
    'import os, signal, sys; signal.signal(signal.SIGINT, signal.SIG_DFL); os.execvp(sys.argv[1], sys.argv[1:])' \
    bash -c 'source "$1/scripts/wine-env.sh" || exit 3
    qx_wine_stop_at_exit; sleep 30 9>&- & echo "$QX_XVFB_PID" >"$PIDFILE.tmp"; mv "$PIDFILE.tmp" "$PIDFILE"; wait $!' \
    _ "$root" >/dev/null 2>&1 &
  job=$!
  pids+=("$job")
  eventually [ -s "$work/xvfb.pid" ] 2>/dev/null || true
  xvfb="$(cat "$work/xvfb.pid" 2>/dev/null)"
  ok "SIG$sig: the session's display is running" alive "${xvfb:-0}"
  kill -s "$sig" "$job"
  ok "SIG$sig: the session ends" eventually not alive "$job"
  ok "SIG$sig: the display is stopped" eventually not alive "${xvfb:-0}"
  ok "SIG$sig: the server is stopped" logged "wineserver -k"
done

echo "== only the display a session started is stopped"
(
  failures=0
  source "$root/scripts/display.sh"
  sleep 30 & other=$!
  bash -c 'exec -a Xvfb sleep 30' & lookalike=$!   # has the name of a display server
  sleep 0.2
  qx_xvfb_stop "$other" "$(qx_proc_start_time "$other")"
  ok "a remembered id that belongs to another program now: left alone" alive "$other"
  qx_xvfb_stop "$lookalike" "$(( $(qx_proc_start_time "$lookalike") + 1 ))"
  ok "an Xvfb that started at another time (a reused id): left alone" alive "$lookalike"
  qx_xvfb_start 3>/dev/null
  mine="$QX_XVFB_PID"
  ok "the display started here is known" qx_xvfb_is "$mine" "$QX_XVFB_START"
  qx_xvfb_stop "$mine" "$QX_XVFB_START"
  ok "the display started here is stopped" eventually not alive "$mine"
  kill "$other" "$lookalike" 2>/dev/null
  exit "$failures"
); failures=$((failures + $?))

echo "== two sessions on one prefix take turns"
PIDFILE="$work/first.pid" session "$work/new" \
  'echo $$ >"$PIDFILE"; sleep 3; qx_wine_stop' >/dev/null 2>&1 &
first=$!; pids+=("$first")
eventually [ -s "$work/first.pid" ]
: >"$STUB_LOG"
DONEFILE="$work/second.done" session "$work/new" 'echo started >"$DONEFILE"; qx_wine_stop' >/dev/null 2>&1 &
second=$!; pids+=("$second")
sleep 1
ok "the second session waits while the first one runs" not [ -e "$work/second.done" ]
ok "the second session has not started a server of its own meanwhile" not grep -q '^wine' "$STUB_LOG"
ok "the second session starts once the first has stopped" eventually [ -e "$work/second.done" ]
wait "$first" "$second" 2>/dev/null

echo "== scripts/deps.sh takes the runtime of the installed clang"
list="$(QX_DEPS_LIST=1 "$root/scripts/deps.sh")"
ok "the runtime package of clang 17" grep -qx 'libclang-rt-17-dev' <<<"$list"
ok "no runtime package of another version" not grep -q 'libclang-rt-1[0-689]' <<<"$list"

echo "== scripts/check-layers.sh refuses an include that runs upward"
# Each row: what, the folder and file that gets the include, the include line, the expected exit code.
# A copy of src/ with one line added, so the rows test the order written in the script.
layer_rows=(
  "the tree as it is|||0"
  "a lower folder includes a higher one's header|settings/DriverKey.h|#include \"app/CTrayIconApp_win.h\"|1"
  "the log includes the frame|common/DebugLog.h|#include \"frame/CMainFrame_win.h\"|1"
  "a higher folder includes a lower one's header|frame/RunEntry.h|#include \"common/QxString.h\"|0"
  "folders of one layer include each other|menu/ExMenuCore.h|#include \"commands/CommandCore.h\"|0"
  "a system header with a slash|common/QxString.h|#include \"sys/types.h\"|0"
  "a folder with no place in the order|newfolder/New.h|#include \"common/QxString.h\"|1"
)
for row in "${layer_rows[@]}"; do
  IFS='|' read -r what file line expected <<<"$row"
  copy="$work/layers"; rm -rf "$copy"; mkdir -p "$copy"; cp -r "$root/src" "$copy/src"
  if [ -n "$file" ]; then mkdir -p "$copy/src/$(dirname "$file")"; echo "$line" >>"$copy/src/$file"; fi
  out="$("$root/scripts/check-layers.sh" "$copy" 2>&1)"; rc=$?
  ok "$what: exit $expected" [ "$rc" -eq "$expected" ]
  if [ "$expected" -ne 0 ] && [ -n "$file" ]; then
    ok "$what: the place is named" grep -q "src/${file%%/*}" <<<"$out"
  fi
done

echo "summary: $failures failed"
[ "$failures" -eq 0 ]
