#!/usr/bin/env bash
# The direction of the program's dependencies: a file of a folder of src/ may include headers of its own
# layer and of the layers below it, never of a layer above. The order, lowest first, is written here
# only (README "Layout" describes it); folders on one line share a layer. A folder of src/ that is on no
# line is an error too, so that a new folder gets its place before its first include.
# Lists every include that breaks the order and exits 1 when there is one.
#   scripts/check-layers.sh [root]   (default: this checkout)
set -uo pipefail
root="${1:-$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)}"
cd "$root/src" || exit 2

layers=(
  "common"                  # strings, paths, files, libraries, the handle owners, the debug log
  "setupdata"               # the driver's setup data
  "settings"                # the printer's registry settings, its presence, the monitored-printer entries
  "regredirect"             # the registry as the driver's helper library routes it
  "launch"                  # what the process is started with: command line, parameter files; COM on demand
  "frame menu commands"     # the frame of the served printer with its popup and its commands
  "app res"                 # the process entry and the application object; the executable's resources
)

declare -A rank=()
for i in "${!layers[@]}"; do
  for folder in ${layers[$i]}; do rank[$folder]=$i; done
done

bad=0
for dir in */; do
  dir="${dir%/}"
  if [ -z "${rank[$dir]+set}" ]; then
    echo "src/$dir: a folder with no place in the layer order of scripts/check-layers.sh"
    bad=1
  fi
done

while IFS= read -r hit; do
  file="${hit%%:*}"
  rest="${hit#*:}"
  line="${rest%%:*}"
  text="${rest#*:}"
  own="${file%%/*}"
  target="$(sed -n 's/^[[:space:]]*#[[:space:]]*include[[:space:]]*"\([^"/]*\)\/.*/\1/p' <<< "$text")"
  [ -n "$target" ] || continue
  [ -n "${rank[$own]+set}" ] || continue
  if [ -z "${rank[$target]+set}" ]; then
    [ -d "$target" ] || continue   # not a folder of src/ (a generated or system header)
  fi
  if [ "${rank[$target]:-99}" -gt "${rank[$own]}" ]; then
    echo "src/$file:$line: $(sed 's/^[[:space:]]*//' <<< "$text")   ($own may not include $target)"
    bad=1
  fi
done < <(grep -rnE '^[[:space:]]*#[[:space:]]*include[[:space:]]*"[^"/]+/' --include='*.h' --include='*.cpp' \
           --include='*.c' --include='*.rc' --include='*.in' . | sed 's|^\./||')

if [ "$bad" -ne 0 ]; then
  order=""
  for layer in "${layers[@]}"; do order+="${order:+ < }${layer// //}"; done
  echo "check-layers: the includes above run upward (the order, lowest first: $order)" >&2
fi
exit "$bad"
