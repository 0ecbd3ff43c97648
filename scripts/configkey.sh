# shellcheck shell=bash
# Sourced by scripts/build.sh: when a build tree needs its configure step.
#
# The build itself re-runs the configure step when a file that step read has
# changed, but it cannot see a CMakeLists.txt that did not exist then: a folder
# joins the build when its first code arrives, which only a new configure
# finds. So a tree is configured when it has no cache yet, or when this key
# differs from the one kept after its last configure.

# Prints the key of the tree under the current folder for a configure with
# the toolchain file TOOLCHAIN and the cmake arguments ARGS: the arguments,
# the toolchain files' text, and every CMakeLists.txt and cmake/ rule file
# by path and content (build/ left out).
#   ovk_configure_key TOOLCHAIN [ARGS...]
ovk_configure_key() {
  local toolchain=$1
  shift
  {
    printf 'arg %s\n' "$@"
    sha1sum "$toolchain" cmake/*.cmake
    find . -path ./build -prune -o -name CMakeLists.txt -type f -print0 | LC_ALL=C sort -z | xargs -0 -r sha1sum
  } | sha1sum | cut -d' ' -f1
}

# Whether the tree DIR needs a configure for KEY: no cache, or another key.
#   ovk_needs_configure DIR KEY
ovk_needs_configure() {
  [ -f "$1/CMakeCache.txt" ] && [ -f "$1/build.ninja" ] || return 0
  [ "$(cat "$1/ovk-configure.key" 2>/dev/null)" != "$2" ]
}

# Keeps KEY as the one the tree DIR was last configured with.
#   ovk_configured DIR KEY
ovk_configured() { echo "$2" >"$1/ovk-configure.key"; }
