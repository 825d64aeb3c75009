#!/usr/bin/env bash
# Configures and builds the requested configurations into build/<name>.
#   scripts/build.sh [native] [win64] [win32] [fuzz] [bench] [release]   (default: native win64 win32)
# release is the native build for users of the tools (optimised, no sanitizers, no tests).
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cd "$root"
jobs="${QX_JOBS:-$(nproc)}"
configs=("$@")
if [ ${#configs[@]} -eq 0 ]; then configs=(native win64 win32); fi
for c in "${configs[@]}"; do
  case "$c" in
    native) args=(-DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_COMPILER=g++ -DCMAKE_C_COMPILER=gcc) ;;
    win64)  args=(-DCMAKE_BUILD_TYPE=Release -DCMAKE_TOOLCHAIN_FILE="$root/cmake/toolchain-x86_64-mingw.cmake") ;;
    win32)  args=(-DCMAKE_BUILD_TYPE=Release -DCMAKE_TOOLCHAIN_FILE="$root/cmake/toolchain-i686-mingw.cmake" -DQX_TESTS=OFF) ;;
    fuzz)   args=(-DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_C_COMPILER=clang -DQX_FUZZ=ON -DQX_TESTS=OFF) ;;
    release) args=(-DCMAKE_BUILD_TYPE=Release -DCMAKE_CXX_COMPILER=g++ -DCMAKE_C_COMPILER=gcc -DQX_TESTS=OFF -DQX_SANITIZE=OFF) ;;
    bench)  args=(-DCMAKE_BUILD_TYPE=Release -DCMAKE_CXX_COMPILER=g++ -DCMAKE_C_COMPILER=gcc -DQX_BENCH=ON -DQX_TESTS=OFF -DQX_SANITIZE=OFF) ;;
    *) echo "build.sh: unknown configuration $c" >&2; exit 2 ;;
  esac
  echo "== build $c"
  cmake -S . -B "build/$c" -G Ninja "${args[@]}" >/dev/null
  cmake --build "build/$c" -j "$jobs"
done
