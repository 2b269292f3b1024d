#!/bin/sh
# Fails when a shipped program or library imports a DLL that not every Windows has; with --xp
# also when it imports a function of the list beside this script (Vista or later) or its PE
# header asks for a Windows newer than XP (subsystem version above 5.1).
#   check-imports.sh OBJDUMP [--xp] FILE...
objdump=$1; shift
xp=
if [ "$1" = "--xp" ]; then xp=1; shift; fi
list=$(dirname "$0")/post-xp-functions.txt
allowed='^(KERNEL32|USER32|GDI32|ADVAPI32|SHELL32|COMCTL32|COMDLG32|OLE32|OLEAUT32|SHLWAPI|WS2_32|WSOCK32|MSVCRT|WINSPOOL\.DRV|VERSION|UUID)(\.DLL)?$'
status=0
for f in "$@"; do
  [ -f "$f" ] || { echo "missing: $f"; status=1; continue; }
  dump=$("$objdump" -p "$f")
  dlls=$(echo "$dump" | sed -n 's/^[[:space:]]*DLL Name: //p')
  for d in $dlls; do
    if ! echo "$d" | tr 'a-z' 'A-Z' | grep -Eq "$allowed"; then
      echo "$f imports $d"
      status=1
    fi
  done
  echo "$(basename "$f"): $(echo $dlls)"
  [ -n "$xp" ] || continue
  # Import lines of objdump: "<hint/ordinal address>  <hint>  <name>" below each DLL Name.
  functions=$(echo "$dump" | sed -n '/^[[:space:]]*DLL Name:/,/^$/s/^[[:space:]]*[0-9a-f]\{1,\}[[:space:]]\{1,\}[0-9]\{1,\}[[:space:]]\{1,\}\([A-Za-z_][A-Za-z0-9_@]*\)$/\1/p')
  for name in $(grep -v '^#' "$list"); do
    if echo "$functions" | grep -qx "$name"; then
      echo "$f imports $name, which Windows XP lacks"
      status=1
    fi
  done
  major=$(echo "$dump" | sed -n 's/^MajorSubsystemVersion[[:space:]]*//p')
  minor=$(echo "$dump" | sed -n 's/^MinorSubsystemVersion[[:space:]]*//p')
  if [ -z "$major" ] || [ $((major * 100 + minor)) -gt 501 ]; then
    echo "$f asks for Windows $major.$minor (subsystem version); XP is 5.1"
    status=1
  fi
  echo "$(basename "$f"): $(echo "$functions" | grep -c .) functions imported, subsystem $major.$minor"
done
exit $status
