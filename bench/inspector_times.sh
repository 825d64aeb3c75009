#!/usr/bin/env bash
# Times builds of qxsdinspect on setup-data files, their runs interleaved (A B A B ...), and prints for each
# file and build the median wall time and the median processor time (user + system) with the spread, and
# the load average before and after.
#   bench/inspector_times.sh [-n RUNS] EXE... -- FILE...        (RUNS: 11 unless given)
# The report goes to /dev/null; every run reads its file and makes its whole report, as a user's run does.
set -euo pipefail
runs=11
if [ "${1:-}" = "-n" ]; then
  runs="$2"
  shift 2
fi
exes=()
while [ $# -gt 0 ] && [ "$1" != "--" ]; do
  exes+=("$1")
  shift
done
[ "${1:-}" = "--" ] && shift
if [ ${#exes[@]} -eq 0 ] || [ $# -eq 0 ]; then
  echo "usage: $0 [-n RUNS] EXE... -- FILE..." >&2
  exit 2
fi
TIMEFORMAT='%3R %3U %3S'   # bash's own timer: milliseconds
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
# The median and the lowest and highest of a column of numbers.
summary() { sort -n | awk '{v[NR] = $1} END {m = (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2; printf "%.3f (%.3f-%.3f)", m, v[1], v[NR]}'; }
echo "load average before: $(cut -d' ' -f1-3 /proc/loadavg)"
for f in "$@"; do
  for ((r = 0; r < runs; r++)); do
    for ((e = 0; e < ${#exes[@]}; e++)); do
      { time "${exes[$e]}" "$f" >/dev/null 2>&1; } 2>"$work/t" || true
      read -r wall user sys <"$work/t"
      echo "$wall" >>"$work/wall.$e"
      awk -v u="$user" -v s="$sys" 'BEGIN {printf "%.3f\n", u + s}' >>"$work/cpu.$e"
    done
  done
  echo "$f ($(wc -c <"$f") bytes), $runs runs each:"
  for ((e = 0; e < ${#exes[@]}; e++)); do
    echo "  ${exes[$e]}: wall $(summary <"$work/wall.$e") s, processor $(summary <"$work/cpu.$e") s"
    rm -f "$work/wall.$e" "$work/cpu.$e"
  done
done
echo "load average after: $(cut -d' ' -f1-3 /proc/loadavg)"
