#!/usr/bin/env bash
# Installs what the build and the tests need on a Debian 12 machine (as root),
# and finds out once whether this machine runs 32-bit x86 code.
# Quiet and quick when everything is already there: no apt call at all then.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/host32.sh

sudo=""
[ "$(id -u)" -eq 0 ] || sudo="sudo"
updated=""
apt_update() {
  [ -n "$updated" ] || $sudo apt-get update -qq
  updated=1
}
# Installs those of the given packages that are missing (one dpkg query).
install() {
  local missing=() p have native
  native=$(dpkg --print-architecture)
  have=" $( { dpkg-query -W -f='${binary:Package} ${Status}\n' "$@" 2>/dev/null || true; } |
          awk -v native=":$native" '$3 == "ok" && $4 == "installed" { sub(native "$", "", $1); print $1 }' | tr '\n' ' ') "
  for p in "$@"; do
    [[ "$have" == *" $p "* ]] || missing+=("$p")
  done
  [ ${#missing[@]} -gt 0 ] || return 0
  echo "setup: installing ${missing[*]}"
  apt_update
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq "${missing[@]}" >/dev/null
}

# Wine's preloader reserves the fixed addresses of a Windows process before
# anything else is mapped; without it a program now and then ends at start-up,
# before its own code runs ("failed to map the shared user data"), when a
# mapping placed at random got there first.
install g++-mingw-w64-i686-posix g++-mingw-w64-x86-64-posix mingw-w64-tools \
        wine wine64 wine64-preloader cmake ninja-build googletest \
        xvfb xauth x11-utils imagemagick ccache dpkg-dev

# Runs a 96-byte 32-bit x86 Linux program (exit(42) through int 0x80): the
# kernel alone decides whether it runs, before anything 32-bit is installed.
# Prints the reason when it does not.
kernel_runs_32bit() {
  local probe=build/probe-32bit out rc
  {
    printf '\177ELF\001\001\001\000\000\000\000\000\000\000\000\000'            # 32-bit, little-endian
    printf '\002\000\003\000\001\000\000\000'                                    # executable, i386
    printf '\124\200\004\010\064\000\000\000\000\000\000\000'                    # entry 0x08048054, one program header at 52
    printf '\000\000\000\000\064\000\040\000\001\000\000\000\000\000\000\000'    # no sections
    printf '\001\000\000\000\000\000\000\000\000\200\004\010\000\200\004\010'    # load the file at 0x08048000
    printf '\140\000\000\000\140\000\000\000\005\000\000\000\000\020\000\000'    # 96 bytes, read and execute
    printf '\270\001\000\000\000\273\052\000\000\000\315\200'                    # mov eax,1; mov ebx,42; int 0x80
  } >"$probe"
  chmod +x "$probe"
  out=$("./$probe" 2>&1) && rc=0 || rc=$?
  rm -f "$probe"
  [ "$rc" -ne 42 ] || return 0
  case "$out" in
    *"Exec format error"*) echo "this machine cannot execute 32-bit x86 code (Exec format error)" ;;
    *) echo "a 32-bit x86 test program did not run (exit code $rc${out:+: ${out##*: }})" ;;
  esac
  return 1
}

# The 32-bit side: Wine's 32-bit loader, where the kernel runs 32-bit code.
install_wine32() {
  if ! dpkg --print-foreign-architectures | grep -qx i386; then
    echo "setup: adding the i386 architecture"
    $sudo dpkg --add-architecture i386
    updated=""
  fi
  install wine32:i386 wine32-preloader:i386
}

if [ -z "${OVK_NO_32BIT:-}" ]; then
  mkdir -p build
  if [ ! -f "$ovk_host32_file" ]; then
    if why=$(kernel_runs_32bit); then
      install_wine32
      if out=$(/usr/lib/wine/wine --version 2>&1); then answer=yes
      else answer="no: Wine's 32-bit loader does not start (${out##*: })"; fi
    else
      answer="no: $why"
    fi
    echo "$answer" >"$ovk_host32_file"
    if [ "$answer" = yes ]; then
      echo "setup: this machine runs 32-bit x86 code: the shipped 32-bit build is tested and run too"
    else
      echo "setup: ${answer#no: }: nothing 32-bit installed, only the 64-bit build is tested and run"
    fi
  elif [ -z "$(ovk_no32_reason)" ]; then
    install_wine32
  fi
fi

# Source packages the build compiles from, kept in a cache outside the tree:
# libdisasm (the crash report library, exguard/CMakeLists.txt), FFTW (the
# runtime library's transforms, platform/rt/CMakeLists.txt) and KissFFT (only
# a reference in the DSP benchmark). Only the upstream tarball, which apt
# fetches and checks, is unpacked: a failure to fetch Debian's own patch
# tarball after it does not matter.
srccache="${XDG_CACHE_HOME:-$HOME/.cache}/ovk751"
sources_listed=""
list_sources() {
  [ -z "$sources_listed" ] || return 0
  local list=/etc/apt/sources.list.d/ovk751-src.sources entries rc
  if [ ! -f "$list" ]; then
    entries=$(scripts/debsrc.sh) && rc=0 || rc=$?
    case $rc in
      0) echo "setup: adding the archive's source packages to apt ($list)"
         echo "$entries" | $sudo tee "$list" >/dev/null ;;
      2) ;;  # the machine's own sources carry them already
      *) exit 1 ;;
    esac
  fi
  $sudo apt-get update -qq
  sources_listed=1
}
# fetch_source PACKAGE TARBALL FOLDER CHECKFILE
fetch_source() {
  local package=$1 tarball=$2 folder=$3 check=$4 out
  [ ! -f "$srccache/$folder/$check" ] || return 0
  list_sources
  echo "setup: fetching $package's source into $srccache"
  mkdir -p "$srccache"
  (
    cd "$srccache"
    if ! out=$(apt-get source -qq --download-only "$package" 2>&1) && [ ! -f "$tarball" ]; then
      echo "$out" >&2
      echo "setup: apt could not fetch $package's source package" >&2
      exit 1
    fi
    tar xzf "$tarball"
  )
}
fetch_source libdisasm libdisasm_0.23.orig.tar.gz libdisasm-0.23 libdisasm/libdis.h
fetch_source fftw3 fftw3_3.3.10.orig.tar.gz fftw-3.3.10 CMakeLists.txt
fetch_source kissfft kissfft_131.1.0.orig.tar.gz kissfft-131.1.0 kiss_fftr.c
