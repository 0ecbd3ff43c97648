# Sourced: the Wine that runs this project's programs here, and its settings.
# Wine's 64-bit loader is named directly: the kernels of the machines we build
# on cannot execute 32-bit x86 code, so the runnable build is the 64-bit one.
export WINELOADER=/usr/lib/wine/wine64
export WINESERVER=/usr/lib/wine/wineserver64
export WINEARCH=win64
export WINEDEBUG="${WINEDEBUG:--all}"
export WINEDLLOVERRIDES="mscoree,mshtml="
wine() { "$WINELOADER" "$@"; }
wineserver() { "$WINESERVER" "$@"; }
