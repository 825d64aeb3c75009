#!/usr/bin/env bash
# Installs with apt-get whatever the build, the tests and the demo need and this machine lacks.
# The clang runtime (sanitizers and libFuzzer) must be the one of the installed clang, so its package
# is chosen after clang is there.
#   QX_DEPS_LIST=1  print the packages that would be required, one a line, and install nothing
set -euo pipefail
pkgs=(cmake ninja-build g++ clang clang-format googletest libgtest-dev libgmock-dev libbenchmark-dev
      g++-mingw-w64-x86-64-posix g++-mingw-w64-i686-posix wine wine64 xvfb xdotool x11-apps x11-utils
      imagemagick python3 zip util-linux)

# The runtime package of the clang on PATH ("libclang-rt-<major>-dev"), or nothing without clang.
clang_runtime_package() {
  local major
  major="$(clang --version 2>/dev/null | sed -n 's/.*clang version \([0-9][0-9]*\)\..*/\1/p' | head -n 1)"
  if [ -n "$major" ]; then echo "libclang-rt-$major-dev"; fi
}

updated=0
install_missing() { # install_missing PACKAGE...
  local missing=() p
  for p in "$@"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
  done
  if [ ${#missing[@]} -eq 0 ]; then return 0; fi
  echo "deps: installing ${missing[*]}"
  local sudo=""
  if [ "$(id -u)" -ne 0 ]; then sudo="sudo"; fi
  if [ "$updated" = 0 ]; then $sudo apt-get update -q; updated=1; fi
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -q --no-install-recommends "${missing[@]}"
}

if [ -n "${QX_DEPS_LIST:-}" ]; then
  printf '%s\n' "${pkgs[@]}" $(clang_runtime_package)
  exit 0
fi
install_missing "${pkgs[@]}"
runtime="$(clang_runtime_package)"
# Older releases ship the runtime inside clang's own packages and have no such package.
if [ -n "$runtime" ] && apt-cache show "$runtime" >/dev/null 2>&1; then
  install_missing "$runtime"
fi
