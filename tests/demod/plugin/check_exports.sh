#!/bin/sh
# The demodulator plug-in exports exactly its four functions, by their
# undecorated names, in every tree given.
#   check_exports.sh OBJDUMP LIBRARY...
objdump="$1"
shift
want="qlxPluginDone qlxPluginInit qlxPluginNotify qlxPluginStart"
status=0
for lib in "$@"; do
  [ -f "$lib" ] || continue
  got=$("$objdump" -p "$lib" | sed -n '/\[Ordinal\/Name Pointer\] Table/,/^$/p' |
        awk '/^\t\[/ { print $NF }' | sort | tr '\n' ' ' | sed 's/ $//')
  if [ "$got" = "$want" ]; then
    echo "$lib: $got"
  else
    echo "$lib exports '$got', expected '$want'"
    status=1
  fi
done
exit $status
