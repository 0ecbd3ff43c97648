#!/bin/sh
# Fails when a built binary imports a MinGW runtime DLL: every deliverable must
# run on a Windows machine that has only the system DLLs and ours.
#   check_imports.sh OBJDUMP DIR...
objdump="$1"; shift
bad=0; n=0
for dir in "$@"; do
  [ -d "$dir" ] || continue
  for f in $(find "$dir" -type f \( -name '*.exe' -o -name '*.dll' -o -name '*.qlx' \)); do
    n=$((n + 1))
    hits=$("$objdump" -p "$f" | grep -i -E 'DLL Name: *(libstdc\+\+|libgcc_s|libwinpthread)')
    if [ -n "$hits" ]; then echo "$f: $hits"; bad=1; fi
  done
done
echo "checked $n binaries"
[ "$n" -gt 0 ] || { echo "no binaries found"; exit 1; }
exit $bad
