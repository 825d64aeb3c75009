#!/usr/bin/env bash
# The _win rule (cmake/Registry.cmake): only a file whose name ends in _win (before the extension) may
# include a Windows header or a _win header. Checks the program's sources, the tools, fuzz targets and
# native benchmarks, and the native tests (*_test.cpp with the test headers they include); lists every
# file that breaks the rule and exits 1 when there is one.
#   scripts/check-portable.sh [root]   (default: this checkout)
set -uo pipefail
root="${1:-$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)}"
cd "$root" || exit 2

# System headers of the Windows SDK that the code base uses or might; a portable file needs none.
windows_header='(windows|win[a-z0-9]*|shellapi|shlobj|shlwapi|commctrl|commdlg|objbase|ole2|psapi|tlhelp32|process|direct|io)\.h'
include_re="^[[:space:]]*#[[:space:]]*include[[:space:]]*(<${windows_header}>|\"[^\"]*_win\.h\")"

files=()
while IFS= read -r f; do files+=("$f"); done < <(
  find src tools fuzz bench -path bench/win -prune -o -type f \( -name '*.h' -o -name '*.cpp' -o -name '*.c' \) -print
  find tests -type f -name '*_test.cpp' -print)
# The test headers that native tests include from their own folder.
for t in $(find tests -type f -name '*_test.cpp'); do
  dir="$(dirname "$t")"
  for h in $(sed -n 's/^[[:space:]]*#[[:space:]]*include[[:space:]]*"\([^"/]*\.h\)".*/\1/p' "$t"); do
    [ -f "$dir/$h" ] && files+=("$dir/$h")
  done
done

bad=0
for f in $(printf '%s\n' "${files[@]}" | sort -u); do
  case "$(basename "$f")" in *_win.*) continue ;; esac
  if hits="$(grep -nE "$include_re" "$f")"; then
    while IFS= read -r line; do echo "$f:$line"; done <<< "$hits"
    bad=1
  fi
done
if [ "$bad" -ne 0 ]; then
  echo "check-portable: the files above include a Windows header but are not named *_win" >&2
fi
exit "$bad"
