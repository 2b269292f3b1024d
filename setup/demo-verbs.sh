#!/usr/bin/env bash
# Shows setup.exe's command verbs at work under Wine: writes a registry value with the quiet
# WRITEHEXREG verb, reads it back, deletes it with DELETEREG and shows that it is gone; then
# copies and deletes a file with COPYFILE and DELETEFILE. Only verbs without message boxes.
#   demo-verbs.sh DIST   (WINEPREFIX, DISPLAY and a running wineserver as build.sh sets them up)
set -uo pipefail
dist=${1:?usage: demo-verbs.sh DIST}
wine=${WINE:-/usr/lib/wine/wine}
export HOME=${HOME_FOR_WINE:-$HOME}

run() {  # shows a setup.exe command line and its exit code
  echo "== setup.exe $*"
  "$wine" "$dist/setup.exe" "$@" </dev/null >/dev/null 2>&1
  echo "   exit code $?"
}
query() {
  "$wine" reg query 'HKLM\Software\Oxlan\Demo' /v Greeting 2>/dev/null | tr -d '\r' | grep Greeting \
    || echo "   (no value Greeting under HKLM\\Software\\Oxlan\\Demo)"
}

run -WRITEHEXREG 'Demo|Greeting|48656c6c6f|1'
query
run -DELETEREG 'Demo|Greeting'
query
# The files live in a scratch folder, reached through Wine's Z: drive.
scratch=$(mktemp -d)
win="Z:${scratch//\//\\}"
echo "demo text" > "$scratch/a.txt"
run -COPYFILE "$win\\a.txt|$win\\b.txt"
echo "   b.txt: $(cat "$scratch/b.txt" 2>/dev/null || echo missing)"
run -COPYFILE "$win\\a.txt|$win\\b.txt"
echo "   (the target exists and the overwrite flag is 0: nothing copied)"
run -DELETEFILE "$win\\b.txt"
[ -e "$scratch/b.txt" ] || echo "   b.txt deleted"
rm -rf "$scratch"
"$wine" reg delete 'HKLM\Software\Oxlan\Demo' /f >/dev/null 2>&1 || true
