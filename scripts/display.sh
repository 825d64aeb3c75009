# Source this file: starts and stops a private Xvfb display, and stops only the one it started.
# An Xvfb is known by its process id and the start time of that process (field 22 of /proc/PID/stat),
# so a remembered id that now belongs to another process (the Xvfb ended and the id was reused) is
# never killed.

# The start time of process PID, or nothing when it does not exist.
qx_proc_start_time() {
  local stat fields
  stat="$(cat "/proc/$1/stat" 2>/dev/null)" || return 1
  # The command name (field 2) may hold blanks: count the fields after its closing parenthesis,
  # which start with field 3.
  read -r -a fields <<<"${stat##*) }"
  echo "${fields[19]}"
}

# True when PID is an Xvfb process that started at START.
qx_xvfb_is() { # qx_xvfb_is PID START
  local pid="$1" start="$2"
  [ -n "$pid" ] && [ -n "$start" ] || return 1
  [ "$(cat "/proc/$pid/comm" 2>/dev/null)" = "Xvfb" ] || return 1
  [ "$(qx_proc_start_time "$pid")" = "$start" ]
}

# Starts Xvfb on a free display: exports DISPLAY, QX_XVFB_PID and QX_XVFB_START.
qx_xvfb_start() {
  local fifo num
  fifo="$(mktemp -u)"; mkfifo "$fifo"
  Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$fifo" >/dev/null 2>&1 9>&- &
  QX_XVFB_PID=$!
  read -r num <"$fifo"; rm -f "$fifo"
  QX_XVFB_START="$(qx_proc_start_time "$QX_XVFB_PID")"
  export DISPLAY=":$num" QX_XVFB_PID QX_XVFB_START
}

# Stops the Xvfb remembered as PID and START, if that process is still that Xvfb.
qx_xvfb_stop() { # qx_xvfb_stop PID START
  if qx_xvfb_is "$1" "$2"; then kill "$1" 2>/dev/null || true; fi
}
