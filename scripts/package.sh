#!/usr/bin/env bash
# Makes the release archive (the program, the reference driver kit, the README) with CPack:
# build/win64/Q_S40IC-<version>-win64.zip. The version comes from cmake/Version.cmake.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cd "$root"
"$root/scripts/deps.sh"
"$root/scripts/build.sh" win64
(cd build/win64 && cpack -G ZIP >/dev/null)
ls -1 "$root"/build/win64/Q_S40IC-*-win64.zip
