#!/bin/sh
# Fails when a shipped program or library imports a DLL that not every Windows has.
#   check-imports.sh OBJDUMP FILE...
objdump=$1; shift
allowed='^(KERNEL32|USER32|GDI32|ADVAPI32|SHELL32|COMCTL32|COMDLG32|OLE32|OLEAUT32|SHLWAPI|WS2_32|WSOCK32|MSVCRT|WINSPOOL\.DRV|VERSION|UUID)(\.DLL)?$'
status=0
for f in "$@"; do
  [ -f "$f" ] || { echo "missing: $f"; status=1; continue; }
  dlls=$("$objdump" -p "$f" | sed -n 's/^[[:space:]]*DLL Name: //p')
  for d in $dlls; do
    if ! echo "$d" | tr 'a-z' 'A-Z' | grep -Eq "$allowed"; then
      echo "$f imports $d"
      status=1
    fi
  done
  echo "$(basename "$f"): $(echo $dlls)"
done
exit $status
