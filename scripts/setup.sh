#!/usr/bin/env bash
# Installs what the build and the tests need on a Debian 12 machine (as root).
# Quiet and quick when everything is already there: no apt call at all then.
set -euo pipefail

packages=(g++-mingw-w64-i686-posix g++-mingw-w64-x86-64-posix mingw-w64-tools
          wine wine64 cmake ninja-build googletest
          xvfb xauth imagemagick ccache dpkg-dev)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
sudo=""
[ "$(id -u)" -eq 0 ] || sudo="sudo"
if [ ${#missing[@]} -gt 0 ]; then
  echo "setup: installing ${missing[*]}"
  $sudo apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq "${missing[@]}" >/dev/null
fi

# The crash report library builds libdisasm from Debian's source package; the
# source lives in a cache outside the tree (exguard/CMakeLists.txt finds it).
# Debian's own patch tarball is not needed (and may be missing from the
# mirror): the upstream tarball that apt fetches and checks is unpacked here.
srccache="${XDG_CACHE_HOME:-$HOME/.cache}/ovk751"
if [ ! -f "$srccache"/libdisasm-0.23/libdisasm/libdis.h ]; then
  list=/etc/apt/sources.list.d/ovk751-src.sources
  if [ ! -f "$list" ]; then
    field() { sed -n "s/^$1:[[:space:]]*//p" /etc/apt/sources.list.d/debian.sources 2>/dev/null | head -n1; }
    uris=$(field URIs); suites=$(field Suites)
    printf 'Types: deb-src\nURIs: %s\nSuites: %s\nComponents: main\nSigned-By: /usr/share/keyrings/debian-archive-keyring.gpg\n' \
      "${uris:-http://deb.debian.org/debian}" "${suites:-bookworm bookworm-updates}" | $sudo tee "$list" >/dev/null
  fi
  echo "setup: fetching libdisasm source into $srccache"
  $sudo apt-get update -qq
  mkdir -p "$srccache"
  (cd "$srccache" && { apt-get source -qq --download-only libdisasm >/dev/null 2>&1 || true; } \
     && tar xzf libdisasm_0.23.orig.tar.gz)
fi
