#!/usr/bin/env bash
# When scripts/build.sh configures a tree: over a small sample tree, each
# change either calls for a configure or must not.
#   configkey_test.sh PATH/TO/configkey.sh
set -uo pipefail
source "$1"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0

# A sample tree, configured once with the toolchain and the arguments given.
fresh() {
  rm -rf "$work/tree"
  mkdir -p "$work/tree/cmake" "$work/tree/lib" "$work/tree/later" "$work/tree/build/win64"
  cd "$work/tree" || exit 1
  echo 'add_subdirectory(lib)' >CMakeLists.txt
  echo 'add_library(lib lib.cpp)' >lib/CMakeLists.txt
  echo 'int f();' >lib/lib.cpp
  echo 'set(OVK_TRIPLE x86_64-w64-mingw32)' >cmake/toolchain.cmake
  echo 'function(ovk_dll)' >cmake/Rules.cmake
  touch build/win64/CMakeCache.txt build/win64/build.ninja
  ovk_configured build/win64 "$(ovk_configure_key cmake/toolchain.cmake -DA=1)"
}

# expect NAME yes|no [ARGS...]: whether the tree needs a configure now.
expect() {
  local name=$1 want=$2 got=no
  shift 2
  ovk_needs_configure build/win64 "$(ovk_configure_key cmake/toolchain.cmake "$@")" && got=yes
  if [ "$got" != "$want" ]; then
    echo "FAIL $name: configure $got (want $want)"
    failures=$((failures + 1))
  fi
}

fresh; expect "nothing changed" no -DA=1
fresh; echo 'int g();' >lib/more.cpp; touch lib/lib.cpp; expect "a source added or edited" no -DA=1
fresh; mkdir -p build/win64/sub; echo x >build/win64/sub/CMakeLists.txt; expect "a file in build/" no -DA=1
fresh; echo 'add_library(later later.cpp)' >later/CMakeLists.txt; expect "a folder gains its first code" yes -DA=1
fresh; echo 'add_library(lib lib.cpp more.cpp)' >lib/CMakeLists.txt; expect "a CMakeLists.txt edited" yes -DA=1
fresh; rm lib/CMakeLists.txt; expect "a folder leaves the build" yes -DA=1
fresh; echo 'set(OVK_TRIPLE i686-w64-mingw32)' >cmake/toolchain.cmake; expect "the toolchain file changed" yes -DA=1
fresh; echo 'function(ovk_exe)' >>cmake/Rules.cmake; expect "a rule file changed" yes -DA=1
fresh; expect "other arguments" yes -DA=2
fresh; rm build/win64/CMakeCache.txt; expect "no cache" yes -DA=1
fresh; rm build/win64/build.ninja; expect "an unfinished configure" yes -DA=1
fresh; rm build/win64/ovk-configure.key; expect "configured before the key was kept" yes -DA=1

cd / || exit 1
[ $failures = 0 ] && echo "configkey: all cases pass"
exit $((failures > 0))
