#!/usr/bin/env bash
# Configures and builds both trees:
#   build/win32  the deliverables: 32-bit Windows binaries, as shipped
#   build/win64  the same sources for 64-bit Windows, which is what runs here
#                (tests and the demo run use it)
set -euo pipefail
cd "$(dirname "$0")/.."
# Paths inside the tree are hashed relative to it, so every clone (CI makes a
# fresh one in a new folder each run) shares one compiler cache.
export CCACHE_BASEDIR="$PWD"
export CCACHE_NOHASHDIR=true
for arch in win32 win64; do
  case $arch in
    win32) toolchain=cmake/i686-w64-mingw32.cmake; tests=OFF ;;
    win64) toolchain=cmake/x86_64-w64-mingw32.cmake; tests=ON ;;
  esac
  # Configured on every run: folders join the build when their first code
  # arrives, which only a configure step sees.
  cmake -S . -B build/$arch -G Ninja \
    -DCMAKE_TOOLCHAIN_FILE=$toolchain \
    -DCMAKE_BUILD_TYPE=Release \
    -DOVK_BUILD_TESTS=$tests \
    -DOVK_DELIVERABLES_DIR="$PWD/build/win32/bin" >/dev/null
  cmake --build build/$arch
done
