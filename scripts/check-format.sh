#!/usr/bin/env bash
# Lists the C and C++ files whose formatting differs from what .clang-format asks; exit 1 when there is
# one. Changes nothing: `clang-format -i FILE` applies the formatting to a file.
#   scripts/check-format.sh [files...]   (default: every tracked source of the checkout)
set -uo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cd "$root" || exit 2
if [ $# -gt 0 ]; then
  files=("$@")
else
  mapfile -t files < <(git ls-files '*.h' '*.hpp' '*.c' '*.cpp' | grep -v '^fuzz/seeds/')
fi
differ=0
for f in "${files[@]}"; do
  if ! clang-format --dry-run --Werror "$f" >/dev/null 2>&1; then
    echo "$f"
    differ=1
  fi
done
exit "$differ"
