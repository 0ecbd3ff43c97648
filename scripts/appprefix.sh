# Sourced by the scripts that run the application on a display: gives a tree
# its display Wine prefix and registers the program folder as the plug-in
# search path, as an installation does (the plug-in host looks for plug-ins
# there, and the demodulator keeps its settings file there).
#   ovk_app_prefix TREE BITS BIN
ovk_app_prefix() {
  local prefix="$PWD/build/$1/wineprefix-x" folder
  scripts/wineprefix.sh "$prefix" x11 "$2"
  OVK_WINE_BITS=$2
  source scripts/wineenv.sh
  export WINEPREFIX="$prefix"
  folder="$(wine winepath -w "$3" 2>/dev/null | tr -d '\r')"
  wine reg add 'HKLM\Software\QLX' /v SearchPath /d "$folder" /f >/dev/null 2>&1
}
