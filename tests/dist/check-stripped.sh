#!/bin/sh
# Fails when a shipped file still carries debugging information or symbols, or when a shipped
# program's debug link is missing or its debugging file is not beside the built file.
#   check-stripped.sh OBJDUMP SHIPDIR BUILTDIR
objdump=$1 ship=$2 built=$3
status=0
for f in "$ship"/*.exe "$ship"/*.dll "$ship"/tools/*.exe; do
  [ -f "$f" ] || { echo "missing: $f"; status=1; continue; }
  name=$(basename "$f")
  sections=$("$objdump" -h "$f")
  if echo "$sections" | grep -q '\.debug_'; then echo "$name has debugging sections"; status=1; fi
  if [ -n "$("$objdump" -t "$f" | sed -n '/^\[/p' | head -1)" ]; then echo "$name has symbols"; status=1; fi
  # The language libraries hold resources only: nothing to debug.
  case "$name" in *.dll) echo "$name: $(wc -c < "$f") bytes shipped"; continue ;; esac
  if ! echo "$sections" | grep -q '\.gnu_debuglink'; then echo "$name has no debug link"; status=1; fi
  debug="$built/$name.debug"
  if ! "$objdump" -h "$debug" 2>/dev/null | grep -q '\.debug_info'; then
    echo "$name: no debugging information in $debug"; status=1
  fi
  echo "$name: $(wc -c < "$f") bytes shipped, $(wc -c < "$debug" 2>/dev/null || echo 0) bytes of debugging information kept"
done
exit $status
