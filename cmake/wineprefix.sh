#!/usr/bin/env bash
# Creates the Wine prefix of a test run once, with the settings a headless run needs.
#   wineprefix.sh PREFIX HOME
set -euo pipefail
prefix=$(realpath -m "$1")
home=$(realpath -m "$2")
# The marker names the settings' generation: a prefix of an older one is made anew.
ready=.oxlan-ready-2
[ -f "$prefix/$ready" ] && exit 0
rm -rf "$prefix"
mkdir -p "$home"
export WINEPREFIX=$prefix WINEDEBUG=-all HOME=$home
wine64=/usr/lib/wine/wine64
echo "== creating the Wine prefix $prefix"
$wine64 wineboot --init >/dev/null 2>&1 || { echo "wineboot failed" >&2; exit 1; }
# No crash dialog (it would hang a headless run); unmanaged windows close at once.
$wine64 reg add 'HKCU\Software\Wine\WineDbg' /v ShowCrashDialog /t REG_DWORD /d 0 /f >/dev/null 2>&1
$wine64 reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /d N /f >/dev/null 2>&1
# No menu entries for the machine's desktop: Wine's menu builder runs in the background for
# every shortcut made and opens its target to take the icon, racing the tests over those files.
$wine64 reg add 'HKCU\Software\Wine\DllOverrides' /v winemenubuilder.exe /d '' /f >/dev/null 2>&1
wineserver -w
# The user's folders must not be links into the machine's home folder.
for link in "$prefix"/drive_c/users/*/*; do
  if [ -L "$link" ]; then rm -f "$link"; mkdir -p "$link"; fi
done
touch "$prefix/$ready"
