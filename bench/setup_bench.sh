#!/usr/bin/env bash
# Setup benchmark, in one run under Wine (with Xvfb when there is no display):
#  1. setup.exe of the demo product from its start to the first visible wizard page;
#  2. the copy step on a payload of >= 100 MB in >= 5,000 files (bench/zip_payload.py, packed
#     by Debian's zip) against "unzip -qq" of the same archive into an empty folder; ratio.
# Times are taken from the pilot's report lines as they arrive (start: just before the pilot
# starts setup.exe), so they are what a user would see. Each figure is the best of three.
#   bench/setup_bench.sh      (OXLAN_BUILD as for build.sh; builds what it needs)
set -euo pipefail
ROOT=$(cd "$(dirname "$0")/.." && pwd)
BUILD=${OXLAN_BUILD:-$ROOT/build}
X64=$BUILD/x86_64
WORK=$BUILD/bench-setup
WINE=/usr/lib/wine/wine64
mkdir -p "$WORK"
[ -f "$X64/build.ninja" ] || cmake -S "$ROOT" -B "$X64" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_TOOLCHAIN_FILE="$ROOT/cmake/toolchain-x86_64-w64-mingw32.cmake" >/dev/null
cmake --build "$X64" --target setup setupenglish setupgerman pilot demo_dist >/dev/null

export WINEPREFIX=$X64/wineprefix WINEDEBUG=-all HOME=$X64/winehome
"$ROOT/cmake/wineprefix.sh" "$WINEPREFIX" "$HOME"
XVFB_PID=
cleanup() { if [ -n "$XVFB_PID" ]; then kill "$XVFB_PID" 2>/dev/null || true; fi; }
trap cleanup EXIT
if [ -z "${DISPLAY:-}" ]; then
  n=90
  while [ -e /tmp/.X11-unix/X$n ] || [ -e /tmp/.X$n-lock ]; do n=$((n + 1)); done
  Xvfb :$n -screen 0 1024x768x24 -nolisten tcp >/dev/null 2>&1 &
  XVFB_PID=$!
  export DISPLAY=:$n
  for _ in $(seq 50); do [ -e /tmp/.X11-unix/X$n ] && break; sleep 0.1; done
fi
winpath() { echo "Z:${1//\//\\}"; }

# A distribution folder: the demo's files with setup.cfg and payload given.
layout() {  # folder payload-archive extra-config-lines
  rm -rf "$1"
  mkdir -p "$1"
  cp "$X64/demo/dist/"* "$1/"
  cp "$X64/bin/setup.exe" "$X64/bin/setupenglish.dll" "$X64/bin/setupgerman.dll" "$1/"
  [ -n "$2" ] && cp "$2" "$1/setup.fil" && rm -f "$1/custom.fil"
  local line
  for line in "${@:3}"; do  # the first line of a key counts: replace it
    grep -v "^${line%%=*}=" "$1/setup.cfg" > "$1/setup.cfg.new" || true
    mv "$1/setup.cfg.new" "$1/setup.cfg"
    echo "${line//\\/\\\\}" >> "$1/setup.cfg"  # backslashes are escapes in the file
  done
}

# Runs the pilot on setup.exe of folder $1 with script $2; prints "start <time>" and then each
# report line with the time it arrived in front (date only: a slower stamp would lag behind).
stamped() {
  echo "start $(date +%s.%N)"
  $WINE "$X64/bin/pilot.exe" -timeout 600 -run "$(winpath "$1/setup.exe") -LANG ENGL" "$2" 2>/dev/null </dev/null |
    while IFS= read -r line; do echo "$(date +%s.%N) $line"; done
}
# Seconds from the start to the first line containing $1 (reading on to the end, so the pilot's
# pipe stays whole).
at() {
  awk -v p="$1" '$1 == "start" { start = $2 } index($0, p) && !found { printf "%.3f\n", $1 - start; found = 1 }'
}

echo "== start to the first page"
first=$WORK/first
layout "$first" "" "IniKey=BenchFirst" "InstallPath=BenchFirst"
best_first=""
for _ in 1 2 3; do
  t=$( (stamped "$first" 'wait "Notely Setup" 60; expect 666 "Welcome*" 60; click 2; answer no * 30; exit 0 30' || true) |
      at 'text 666 "Welcome')
  [ -n "$t" ] || { echo "the first page did not come" >&2; exit 1; }
  best_first=$(python3 -c "import sys; a=sys.argv[1:]; print(min(map(float, a)))" $best_first $t)
done
echo "   setup.exe start to the visible welcome page: $best_first s"
$WINE reg delete 'HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall\BenchFirst' /f >/dev/null 2>&1 || true

echo "== copy step against unzip -qq"
if [ ! -f "$WORK/payload.zip" ]; then
  python3 "$ROOT/bench/zip_payload.py" "$WORK/payload.list" 105 5000 >/dev/null
  (cd / && zip -q "$WORK/payload.zip" -@ < "$WORK/payload.list")
fi
echo "   payload: $(unzip -Zt "$WORK/payload.zip")"
copy=$WORK/copy
layout "$copy" "$WORK/payload.zip" "IniKey=BenchCopy" "InstallPath=*$(winpath "$WORK/installed")" \
  InstallSkipInstallType=1 InstallLicenseAgree=1 InstallSkipLicense=1 InstallSkipInstallDir=1 \
  InstallSkipCopyComplete=1 InstallProgramGroup=3 InstallSkipStartMenu=1 InstallSkipAdvertise=1 \
  NoFinalPopup=1 CopyToDest= DeleteAfterExtract= FileTypes=
best_copy=""
best_unzip=""
TIMEFORMAT=%R
for _ in 1 2 3; do
  rm -rf "$WORK/installed" "$WORK/unzipped"
  $WINE reg delete 'HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall\BenchCopy' /f >/dev/null 2>&1 || true
  report=$(stamped "$copy" 'wait "Notely Setup" 60; expect 666 "Copying*" 60; expect 666 "Setup complete*" 900; click 2; exit 0 60' || true)
  from=$(echo "$report" | at 'text 666 "Copying')
  to=$(echo "$report" | at 'text 666 "Setup complete')
  [ -n "$from" ] && [ -n "$to" ] || { echo "the copy step did not finish: $report" >&2; exit 1; }
  files=$(find "$WORK/installed" -type f 2>/dev/null | wc -l || true)
  t=$(python3 -c "import sys; print('%.3f' % (float(sys.argv[1]) - float(sys.argv[2])))" "$to" "$from")
  best_copy=$(python3 -c "import sys; print(min(map(float, sys.argv[1:])))" $best_copy $t)
  mkdir -p "$WORK/unzipped"
  u=$( { time unzip -qq "$WORK/payload.zip" -d "$WORK/unzipped" >/dev/null 2>&1; } 2>&1 )
  best_unzip=$(python3 -c "import sys; print(min(map(float, sys.argv[1:])))" $best_unzip $u)
done
echo "   files installed by the copy step: $files"
echo "   copy step (page shown to next page): $best_copy s; unzip -qq: $best_unzip s"
python3 -c "import sys; c, u = map(float, sys.argv[1:]); print('== copy step / unzip -qq: %.2f' % (c / u))" "$best_copy" "$best_unzip"
rm -rf "$WORK/installed" "$WORK/unzipped"
