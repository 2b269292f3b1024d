#!/usr/bin/env bash
# Setup benchmark, in one run under Wine (with Xvfb when there is no display):
#  1. setup.exe of the demo product from its start to the first visible wizard page;
#  2. the same with a setup.cfg of 1,000, 10,000 and 100,000 keys, side by side;
#  3. the copy step on a payload of >= 100 MB in >= 5,000 files (bench/zip_payload.py, packed
#     by Debian's zip), unzipper.exe extracting the same archive, and the floor (setup_floor:
#     only writing the same files, read into memory first) in the same run; ratios against the
#     floor, and "unzip -qq" natively for comparison. The floor writes from one thread; it is
#     also timed with the files made ahead on a second thread, as the extraction does.
# Times of setup.exe are taken from the pilot's report lines as they arrive, so they are what a
# user would see: the first page from the pilot's report that it started setup.exe, the copy
# step between two page texts. Each figure is the best of three. One persistent Wine server
# serves all runs. The copy step includes the wizard's fixed wait of 500 ms before it enables
# Next; its ratio is also printed without it.
#   bench/setup_bench.sh      (OXLAN_BUILD as for build.sh; builds what it needs)
#   SETUP_BENCH_PARTS="first keys copy" chooses parts (default all);
#   OXLAN_BENCH_ARCH=i686 measures the 32-bit build
set -euo pipefail
ROOT=$(cd "$(dirname "$0")/.." && pwd)
BUILD=$(realpath -m "${OXLAN_BUILD:-$ROOT/build}")
# OXLAN_BENCH_ARCH=i686 runs the Windows programs of the 32-bit build (the shipped one).
ARCH=${OXLAN_BENCH_ARCH:-x86_64}
WIN=$BUILD/$ARCH
WORK=$BUILD/bench-setup
WINE=/usr/lib/wine/wine64
[ "$ARCH" = i686 ] && WINE=/usr/lib/wine/wine
mkdir -p "$WORK"
cd "$WORK"  # what the programs leave in their working folder (a pilot's screen shot) stays here
[ -f "$WIN/build.ninja" ] || cmake -S "$ROOT" -B "$WIN" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_TOOLCHAIN_FILE="$ROOT/cmake/toolchain-$ARCH-w64-mingw32.cmake" >/dev/null
cmake --build "$WIN" --target setup setupenglish setupgerman pilot demo_dist unzipper setup_floor >/dev/null
PARTS=${SETUP_BENCH_PARTS:-first keys copy}
part() { case " $PARTS " in *" $1 "*) return 0 ;; *) return 1 ;; esac; }

export WINEPREFIX=$WIN/wineprefix WINEDEBUG=-all HOME=$WIN/winehome
"$ROOT/cmake/wineprefix.sh" "$WINEPREFIX" "$HOME"
XVFB_PID=
SERVER=
cleanup() {
  if [ -n "$SERVER" ]; then wineserver -k >/dev/null 2>&1 || true; fi
  if [ -n "$XVFB_PID" ]; then kill "$XVFB_PID" 2>/dev/null || true; fi
}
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
# A server already running (a test run's) is used as it is and left running.
if wineserver -p </dev/null >/dev/null 2>&1; then SERVER=1; fi
$WINE cmd.exe /c exit 0 </dev/null >/dev/null 2>&1 || true
best() { python3 -c "import sys; print(min(map(float, sys.argv[1:])))" "$@"; }

# A distribution folder: the demo's files with setup.cfg and payload given.
layout() {  # folder payload-archive extra-config-lines
  rm -rf "$1"
  mkdir -p "$1"
  cp "$WIN/demo/dist/"* "$1/"
  cp "$WIN/bin/setup.exe" "$WIN/bin/setupenglish.dll" "$WIN/bin/setupgerman.dll" "$1/"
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
  $WINE "$WIN/bin/pilot.exe" -timeout 600 -run "$(winpath "$1/setup.exe") -LANG ENGL" "$2" 2>/dev/null </dev/null |
    while IFS= read -r line; do echo "$(date +%s.%N) $line"; done
}
# Seconds from the start to the first line containing $1 (reading on to the end, so the pilot's
# pipe stays whole).
at() {
  awk -v p="$1" '$1 == "start" { start = $2 } index($0, p) && !found { printf "%.3f\n", $1 - start; found = 1 }'
}

# Seconds from the pilot's report that it started setup.exe to the first report of the wizard's
# visible window, provided the welcome page's text was then found in it; the pilot's own start
# and its listing of the window's controls (~0.1 s each here) are not setup.exe's time. Then,
# for comparison, seconds from starting the pilot to its check of that text.
welcome_times() {
  awk '$1 == "start" { start = $2 }
       index($0, "pilot: started") && !started { started = $1 }
       index($0, "window \"Notely Setup\"") && !shown { shown = $1 }
       index($0, "text 666 \"Welcome") && index($0, "as expected") { checked = $1 }
       END { if (started && shown && checked) printf "%.3f %.3f\n", shown - started, checked - start }'
}

first_page() {  # folder: best of three of both figures of welcome_times
  local best_t="" best_p="" t p
  for _ in 1 2 3; do
    # Cancelled on the welcome page, before anything changed: the setup ends with exit code 2.
    read -r t p < <( (stamped "$1" 'wait "Notely Setup" 600; expect 666 "Welcome*" 600; click 2; answer no * 60; exit 2 60' || true) |
        welcome_times)
    [ -n "$t" ] || { echo "the first page did not come ($1)" >&2; exit 1; }
    best_t=$(best $best_t $t)
    best_p=$(best $best_p $p)
  done
  echo "$best_t $best_p"
}

if part first; then
  echo "== start to the first page"
  first=$WORK/first
  layout "$first" "" "IniKey=BenchFirst" "InstallPath=BenchFirst"
  read -r t p < <(first_page "$first")
  echo "   setup.exe start to the visible welcome page: $t s (from starting the pilot to its check of the page: $p s)"
  $WINE reg delete 'HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall\BenchFirst' /f >/dev/null 2>&1 || true
fi

if part keys; then
  echo "== start to the first page with a large setup.cfg"
  line="  "
  for n in 1000 10000 100000; do
    keys=$WORK/keys$n
    layout "$keys" "" "IniKey=BenchKeys" "InstallPath=BenchKeys"
    # A product's own keys as a maker writes them: plain ones, every tenth with a German and an
    # English variant, every twentieth continued over two more keys.
    python3 - "$n" >> "$keys/setup.cfg" <<'PY'
import sys
n, i = int(sys.argv[1]), 0
while i < n:
    k = "Option%06d" % i
    print("%s=value of %s" % (k, k)); i += 1
    if i % 10 == 0:
        print("%s.ger=Wert von %s\n%s.eng=value of %s" % (k, k, k, k)); i += 2
    if i % 20 == 0:
        print("%s_0=, more\n%s_1=, and more" % (k, k)); i += 2
PY
    read -r t p < <(first_page "$keys")
    line+="$n keys: $t s   "
  done
  echo "$line"
  $WINE reg delete 'HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall\BenchKeys' /f >/dev/null 2>&1 || true
fi

part copy || exit 0
echo "== copy step, unzipper.exe and the floor (only writing the files)"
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
best_unzipper=""
best_floor=""
best_ahead=""
best_unzip=""
TIMEFORMAT=%R
# Linux's ext4 skips inodes freed in the last 30 s or so when it makes a file, looking at each,
# so writing thousands of files just after deleting thousands costs several times more (here
# 1.3 s became 3.7 s, then 6.3 s, run after run). The trees of a run are therefore moved aside,
# not deleted, and deleted only at the end; trees deleted by an earlier benchmark are given that
# time first. And every measured program starts with the earlier one's data on the disk (sync).
TRASH=$WORK/trash
aside() { local t; for t in "$@"; do [ -e "$t" ] && mv "$t" "$TRASH/$(basename "$t").$RANDOM$RANDOM"; done; sync; }
mkdir -p "$TRASH"
if [ -f "$WORK/deleted-at" ]; then
  wait_s=$(( $(cat "$WORK/deleted-at") + 35 - $(date +%s) ))
  [ "$wait_s" -gt 0 ] && sleep "$wait_s"
fi
# setup_floor [-ahead] on the files unzip left, into the folder given last; its report line.
floor() {
  local out
  out=$($WINE "$WIN/bin/setup_floor.exe" "${@:1:$#-1}" "$(winpath "$WORK/unzipped")" "$(winpath "${!#}")" \
        "$(winpath "$WORK/payload.order")" </dev/null 2>&1 | tr -d '\r')
  case "$out" in *"failed 0 "*) ;; *) echo "setup_floor failed: $out" >&2; exit 1 ;; esac
  echo "$out"
}
writing() { echo "$1" | sed 's/.*writing \([0-9.]*\) s.*/\1/'; }  # the seconds of that line
TREES=("$WORK/installed" "$WORK/unzipped" "$WORK/unzipper" "$WORK/floor" "$WORK/ahead")
for _ in 1 2 3; do
  aside "${TREES[@]}"
  $WINE reg delete 'HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall\BenchCopy' /f >/dev/null 2>&1 || true
  report=$(stamped "$copy" 'wait "Notely Setup" 60; expect 666 "Copying*" 60; expect 666 "Setup complete*" 900; click 2; exit 0 60' || true)
  from=$(echo "$report" | at 'text 666 "Copying')
  to=$(echo "$report" | at 'text 666 "Setup complete')
  [ -n "$from" ] && [ -n "$to" ] || { echo "the copy step did not finish: $report" >&2; exit 1; }
  files=$(find "$WORK/installed" -type f 2>/dev/null | wc -l || true)
  sync
  best_copy=$(best $best_copy "$(python3 -c "import sys; print('%.3f' % (float(sys.argv[1]) - float(sys.argv[2])))" "$to" "$from")")
  # The reader's own tool, the whole process (its start under a running server is ~0.05 s).
  u=$( { time $WINE "$WIN/bin/unzipper.exe" -qq "$(winpath "$WORK/payload.zip")" '*' -d "$(winpath "$WORK/unzipper")" \
         </dev/null >/dev/null 2>&1; } 2>&1 )
  best_unzipper=$(best $best_unzipper $u)
  sync
  mkdir -p "$WORK/unzipped"
  u=$( { time unzip -qq "$WORK/payload.zip" -d "$WORK/unzipped" >/dev/null 2>&1; } 2>&1 )
  best_unzip=$(best $best_unzip $u)
  # The floor writes the files that unzip left, read into memory first, in the archive's order;
  # only writing is timed.
  unzip -Z1 "$WORK/payload.zip" > "$WORK/payload.order"
  sync
  out=$(floor "$WORK/floor")
  best_floor=$(best $best_floor "$(writing "$out")")
  sync
  out=$(floor -ahead "$WORK/ahead")
  best_ahead=$(best $best_ahead "$(writing "$out")")
done
echo "   files installed by the copy step: $files; written by the floor: $(echo "$out" | sed 's/floor files \([0-9]*\).*/\1/')"
echo "   copy step (page shown to next page): $best_copy s; unzipper.exe: $best_unzipper s; floor: $best_floor s;" \
     "floor with the files made ahead on a second thread: $best_ahead s; unzip -qq natively: $best_unzip s"
python3 - "$best_copy" "$best_unzipper" "$best_floor" "$best_ahead" "$best_unzip" <<'PY'
import sys
c, z, f, a, u = map(float, sys.argv[1:])
print("== copy step / floor: %.2f (goal <= 1.3); without the wizard's fixed 500 ms wait before Next: %.2f"
      % (c / f, (c - 0.5) / f))
print("== unzipper.exe / floor: %.2f (goal <= 1.15)" % (z / f))
print("== against the floor with files made ahead: copy step %.2f (without the wait %.2f), unzipper.exe %.2f"
      % (c / a, (c - 0.5) / a, z / a))
print("== copy step / unzip -qq natively: %.2f (not comparable: no Wine)" % (c / u))
PY
aside "${TREES[@]}"
rm -rf "$TRASH"
date +%s > "$WORK/deleted-at"
