#!/usr/bin/env bash
# Runs two builds of qxsdinspect on the same setup-data files with the same options and compares their
# output byte for byte (standard output, standard error and exit code), in text and in JSON. Used to show
# that a change made for speed changes nothing the tool says.
#   bench/inspector_same_output.sh BEFORE_EXE AFTER_EXE [FILE...]
# Without files: the kit's QXDEMO.INF and the generated inputs of bench_setupdata --write (written into a
# temporary folder by the bench build's executable, build/bench/bench/bench_setupdata).
set -uo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
if [ $# -lt 2 ]; then
  echo "usage: $0 BEFORE_EXE AFTER_EXE [FILE...]" >&2
  exit 2
fi
before="$1"
after="$2"
shift 2
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
files=("$@")
if [ ${#files[@]} -eq 0 ]; then
  bench="${QX_BENCH_SETUPDATA:-$root/build/bench/bench/bench_setupdata}"
  mkdir -p "$work/in"
  "$bench" --write "$work/in" >/dev/null || { echo "cannot write the generated inputs with $bench" >&2; exit 2; }
  # And one small file of the pitfalls the generated ones lack: high bytes, comments, lines not read, a second
  # section, replaced and dropped lines, warnings of most kinds.
  printf '%b' 'REGPATH = E, "HKEY_LOCAL_MACHINE\\Early"\r\n[Install]\r\n' \
    'REGPATH = D, "HKEY_LOCAL_MACHINE\\Software\\ORVEX\\KVZ3\\Driver\\Bench 1"\r\n' \
    'REGPATH = M, "x HKEY_LOCAL_MACHINE\\Software\\ORVEX\\KVZ3\\Driver\\Bench 1\\Menu"\n' \
    'REGPATH = H, "hkey_local_machine\\X"\r\n' \
    'REGENTER = D, "EXE1", "caf\xe9 \x80\x9f" // comment\r\n' \
    'REGENTER = D, "EXE1", DriverDir+"\\a.exe"\r\n' \
    'REGENTER = D, "Url", "http://example"\r\n' \
    'REGENTER = D, "N", 0xFFFFFFFF, WINXP\r\n' \
    'REGENTER = D, "Q", , "6,7"\r\n' \
    'REGENTER = M, "920", "C:\\Program Files\\x.exe /a", ALL, , WINNT\r\n' \
    'REGENTER = M, "Separators", "0,x,2"\r\n' \
    'REGENTER = M, "921", 1\r\n' \
    '\tREGENTER\t=\tM, "922", SYSTEMDIR+ "\\b.dll"\r\n' \
    'REGENTRE = M, "923", "y"\r\n' \
    '[Other]\r\nREGPATH = F, "HKEY_LOCAL_MACHINE\\Y"\r\n[install]\r\nREGENTER = D, "Late", "z"' \
    >"$work/pitfalls.inf"
  files=("$root/kit/driverdata/QXDEMO.INF" "$work/pitfalls.inf" "$work/in"/setupdata-*.inf)
fi

# Option sets: the default report, the menu with a utility text and without ink ordering, another platform
# and width, and explained lookups (one that answers, one under a known key path that does not).
variants=(
  ""
  "--utility QXUTY.DLL --no-ink-order"
  "--platform 9x --build 32 --driver-dir C:\\WINDOWS\\SYSTEM --system-dir C:\\WINDOWS\\SYSTEM"
  "--platform nt5.0 --build 32"
  "--lookup Software\\ORVEX\\KVZ3\\Driver\\Bench 1 EXE1 --lookup Software\\ORVEX\\KVZ3\\Driver\\Bench 1 NONE"
)
differences=0
runs=0
for f in "${files[@]}"; do
  for v in "${variants[@]}"; do
    for json in "" "--json"; do
      # shellcheck disable=SC2206 # the variants are split at blanks on purpose, except the quoted key paths below
      args=($v)
      if [[ "$v" == --lookup* ]]; then
        args=(--lookup 'Software\ORVEX\KVZ3\Driver\Bench 1' EXE1 --lookup 'Software\ORVEX\KVZ3\Driver\Bench 1' NONE)
      fi
      "$before" "${args[@]}" $json "$f" >"$work/b.out" 2>"$work/b.err"
      echo "exit $?" >>"$work/b.err"
      "$after" "${args[@]}" $json "$f" >"$work/a.out" 2>"$work/a.err"
      echo "exit $?" >>"$work/a.err"
      runs=$((runs + 1))
      if ! cmp -s "$work/b.out" "$work/a.out" || ! cmp -s "$work/b.err" "$work/a.err"; then
        echo "DIFFERENT: $f ${args[*]} $json"
        differences=$((differences + 1))
      fi
    done
  done
done
echo "$runs runs, $differences with different output"
[ "$differences" -eq 0 ]
