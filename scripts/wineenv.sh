# shellcheck shell=sh
# Sourced (by bash scripts and by each build's test runner, a POSIX sh): the
# one place that says which Wine runs this project's programs and with what
# settings. Set OVK_WINE_BITS to 32 before sourcing for the 32-bit build (its
# own prefix, Wine's 32-bit loader); anything else means the 64-bit build.
if [ "${OVK_WINE_BITS:-64}" = 32 ]; then
  export WINELOADER=/usr/lib/wine/wine
  export WINESERVER=/usr/lib/wine/wineserver32
  [ -x "$WINESERVER" ] || WINESERVER=/usr/lib/wine/wineserver64
  export WINEARCH=win32
else
  export WINELOADER=/usr/lib/wine/wine64
  export WINESERVER=/usr/lib/wine/wineserver64
  export WINEARCH=win64
fi
export WINEDEBUG="${WINEDEBUG:--all}"
export WINEDLLOVERRIDES="mscoree,mshtml="
wine() { "$WINELOADER" "$@"; }
wineserver() { "$WINESERVER" "$@"; }
