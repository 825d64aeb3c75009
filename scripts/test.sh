#!/usr/bin/env bash
# Runs every test: installs what is missing, builds all configurations, runs the native core tests
# (ASan/UBSan), the Windows tests under Wine (with Xvfb), and each fuzzer for a bounded time.
#   QX_FUZZ_SECONDS  seconds per fuzz target (default 30; 0 skips fuzzing)
set -uo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cd "$root"
"$root/scripts/deps.sh" || exit 1
"$root/scripts/build.sh" native win64 win32 fuzz || { echo "0 passed, 1 failed"; exit 1; }

passed=0; failed=0
step() { # step NAME COMMAND...
  local name="$1"; shift
  echo "== $name"
  if "$@"; then passed=$((passed + 1)); else failed=$((failed + 1)); echo "FAILED: $name"; fi
}

step "native core tests" ctest --test-dir build/native --output-on-failure

step "script tests" bash "$root/tests/scripts/scripts_test.sh"

# A source file whose formatting differs from .clang-format is named here; clang-format -i FILE mends it.
step "source formatting" "$root/scripts/check-format.sh"

# Windows tests: the project's own prefix, a persistent server, and a display for windows and the tray.
# The server and the display are stopped however the run ends; a second run in this checkout waits
# for the first one's session instead of sharing (and then killing) its server.
if source "$root/scripts/wine-env.sh"; then
  qx_wine_stop_at_exit
  step "Windows tests under Wine" ctest --test-dir build/win64 --output-on-failure --timeout 600
  qx_wine_stop
  trap - EXIT INT TERM
else
  failed=$((failed + 1)); echo "FAILED: Windows tests under Wine (no usable prefix)"
fi

fuzz_seconds="${QX_FUZZ_SECONDS:-30}"
if [ "$fuzz_seconds" -gt 0 ]; then
  for f in build/fuzz/fuzz/fuzz_*; do
    [ -x "$f" ] || continue
    name="$(basename "$f")"
    corpus="build/fuzz/corpus/$name"; mkdir -p "$corpus"
    seeds="fuzz/seeds/${name#fuzz_}"
    [ -d "$seeds" ] || seeds=""
    step "fuzz $name (${fuzz_seconds}s)" "$f" -max_total_time="$fuzz_seconds" -max_len=65536 \
         -print_final_stats=0 "$corpus" $seeds
  done
fi

echo "summary: $passed passed, $failed failed"
[ "$failed" -eq 0 ]
