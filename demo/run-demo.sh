#!/usr/bin/env bash
# Installs the demo product Notely under Wine as a user would, page by page, driven by the pilot:
#   run-demo.sh <dist> <build>
# <dist> holds setup.exe and its language libraries, <build> is the build folder of the same
# architecture (with bin/pilot.exe and demo/dist). Expects WINEPREFIX and DISPLAY of a running session (build.sh
# main starts one). Screen shots of every page go to docs/screens/demo/.
# DEMO_LANG=GER and DEMO_DPI=144 (or 192) run it in German and on a screen of that DPI (Wine's
# LogPixels, put back to 96 at the end); the shots then go to docs/screens/demo-<lang>-<dpi>/.
set -euo pipefail
dist=$(realpath "$1")
build=$(realpath "$2")
root=$(cd "$(dirname "$0")/.." && pwd)
# The loader of the session (build.sh exports it): the 32-bit one for the shipped setup.exe.
WINE=${WINE:-/usr/lib/wine/wine}
export HOME=${HOME_FOR_WINE:-$HOME}
lang=${DEMO_LANG:-ENGL}
dpi=${DEMO_DPI:-96}
shots=$root/docs/screens/demo
if [ "$lang" != ENGL ] || [ "$dpi" != 96 ]; then shots=$root/docs/screens/demo-${lang,,}-$dpi; fi
folder=$build/demo/run
key='HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall\Notely'
winpath() { echo "Z:${1//\//\\}"; }

echo "== laying out the demo distribution folder $folder"
rm -rf "$folder"
mkdir -p "$folder" "$shots"
cp "$build/demo/dist/"* "$folder/"
cp "$dist/setup.exe" "$dist/setupenglish.dll" "$dist/setupgerman.dll" "$folder/"
ls "$folder"

echo "== checking the folder with setupcheck before installing it"
set +e
$WINE "$dist/tools/setupcheck.exe" "$(winpath "$folder")" </dev/null | tr -d '\r'
rc=${PIPESTATUS[0]}
set -e
echo "== setupcheck exit code: $rc (0 clean, 1 warnings, 2 errors)"
if [ "$rc" -ge 2 ]; then echo "the demo's folder has errors; not installing it" >&2; exit 1; fi

# A fresh start: an earlier demo installation would turn this into a repair.
$WINE reg delete "$key" /f >/dev/null 2>&1 || true
programfiles=$($WINE cmd /c echo %ProgramFiles% | tr -d '\r')
installdir="$programfiles\\Notely Demo"
$WINE cmd /c rmdir /s /q "$installdir" >/dev/null 2>&1 || true

# The wizard's caption and the pages' headings in the run's language.
if [ "$lang" = GER ]; then
  caption="Notely Installation"
  headings=('Willkommen*' 'Lizenz*' 'Installationsordner*' 'Dateien kopieren*' 'Programmgruppe*' 'Ein Tipp*'
            'Installation abgeschlossen*' 'Alle Dateien*')
else
  caption="Notely Setup"
  headings=('Welcome*' 'Licence*' 'Choose*' 'Copying*' 'Program group*' 'A tip*' 'Setup complete*' 'All files*')
fi
page() {  # heading pattern, shot name, actions
  echo "wait \"$caption\" 30; expect 666 \"$1\" 60; shot $2; $3"
}
script="$(page "${headings[0]}" 1-welcome 'check 401; click 149;')
$(page "${headings[1]}" 2-licence 'check 301; shot 2-licence-accepted; click 149;')
$(page "${headings[2]}" 3-directory 'click 149;')
$(page "${headings[3]}" 4-copy "expect 201 \"${headings[7]}\" 120; shot 4-copy-done; click 149;")
$(page "${headings[4]}" 5-group 'check 401; check 301; click 149;')
$(page "${headings[5]}" 6-advertise 'click 149;')
$(page "${headings[6]}" 7-finish 'click 2;')
waitbox \"$caption\" 30; shot 8-final-message; answer ok;
exit 0 60;
anyprocess; wait \"Notely Demo\" 30; close; waitgone 10"
$WINE reg add 'HKCU\Control Panel\Desktop' /v LogPixels /t REG_DWORD /d "$dpi" /f >/dev/null 2>&1
trap '$WINE reg add "HKCU\\Control Panel\\Desktop" /v LogPixels /t REG_DWORD /d 96 /f >/dev/null 2>&1' EXIT

echo "== installing Notely with the pilot (screen shots in $shots)"
# Into a file, not a pipe: the shell window that the setup opens at the end inherits the
# output and would hold a pipe open.
set +e
$WINE "$build/bin/pilot.exe" -shots "$(winpath "$shots")" -timeout 30 \
  -run "$(winpath "$folder/setup.exe") -LANG $lang /LOGIT:$(winpath "$folder/setup.log")" "$script" \
  >"$folder/pilot.txt" 2>&1 </dev/null
rc=$?
set -e
grep -v '^pilot:   \[' "$folder/pilot.txt" | tr -d '\r'
echo "== pilot exit code: $rc"

echo "== installed into: $installdir"
$WINE cmd /c dir /b /s "$installdir" | tr -d '\r'
echo "== the uninstall record"
$WINE reg query "$key" | tr -d '\r'
echo "== the system's software list (Wine's uninstaller --list)"
$WINE uninstaller --list | tr -d '\r' | grep -i notely || echo "   (Notely is not listed)"
echo "== the file type .note"
$WINE reg query 'HKCR\.note' | tr -d '\r' || true
echo "== the shortcuts made"
prefix=$WINEPREFIX/drive_c
shopt -s nocaseglob nocasematch
for lnk in "$prefix"/users/*/AppData/Roaming/Microsoft/Windows/Start\ Menu/Programs/Notely\ Demo/* \
           "$prefix"/users/*/Desktop/Notely.[l]nk; do
  [ -e "$lnk" ] || continue
  echo "-- ${lnk#$prefix/}"
  case "$lnk" in
    *.lnk) lnkinfo "$lnk" 2>/dev/null | grep -E "Local path|Description|Working directory|Command line arguments|Icon location" || true ;;
    *) tr -d '\r' < "$lnk" ;;
  esac
done
exit $rc
