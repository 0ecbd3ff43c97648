#!/usr/bin/env bash
# Configures and builds both trees:
#   build/win32  the deliverables: 32-bit Windows binaries, as shipped; with
#                the test programs too where this machine runs 32-bit code
#   build/win64  the same sources for 64-bit Windows, with the test programs
# Prints one line per tree; compiler warnings and errors still show.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/host32.sh
source scripts/configkey.sh
# Paths inside the tree are hashed relative to it, so every clone (CI makes a
# fresh one in a new folder each run) shares one compiler cache.
export CCACHE_BASEDIR="$PWD"
export CCACHE_NOHASHDIR=true
tests32=ON
[ -z "$(ovk_no32_reason)" ] || tests32=OFF
for arch in win32 win64; do
  args=(-DCMAKE_BUILD_TYPE=Release)
  case $arch in
    win32) toolchain=cmake/i686-w64-mingw32.cmake
           args+=("-DOVK_BUILD_TESTS=$tests32") ;;
    win64) toolchain=cmake/x86_64-w64-mingw32.cmake
           args+=(-DOVK_BUILD_TESTS=ON -DOVK_DELIVERABLES_DIR="$PWD/build/win32/bin") ;;
  esac
  # Configured only when the tree is new or what the build cannot watch
  # changed (scripts/configkey.sh): a run with nothing to do stays quick.
  key=$(ovk_configure_key "$toolchain" "${args[@]}")
  if ovk_needs_configure build/$arch "$key"; then
    # The generator and toolchain are chosen once, by the first configure; a
    # changed toolchain file is read again by the configure itself.
    [ -f build/$arch/CMakeCache.txt ] || args+=(-G Ninja "-DCMAKE_TOOLCHAIN_FILE=$toolchain")
    cmake -S . -B build/$arch "${args[@]}" >/dev/null
    ovk_configured build/$arch "$key"
  fi
  # Ninja still says when there was nothing to do; only the summary below does.
  cmake --build build/$arch -- --quiet | { grep -v "^ninja: no work to do\.$" || true; }
  what="the shipped binaries"
  [ $arch = win64 ] && what="the 64-bit build with the test programs"
  [ $arch = win32 ] && [ $tests32 = ON ] && what="$what with the test programs"
  echo "build: build/$arch ready ($what)"
done
