#!/usr/bin/env bash
# Manifest check benchmark, in one run under Wine: setup.exe /VERIFY /VERYSILENT on the demo's
# distribution folder with a payload of >= 200 MB (random data in a stored ZIP archive) and its
# setup.sig, next to sha256sum over the same files natively. Each figure is the best of three
# with the files in the cache. setup.exe's whole run includes its start under Wine, so it is also
# run on the demo's own folder: the difference over the bytes between the two is the check's cost
# per 100 MB, for which the goal is at most 0.5 s.
#   bench/seal_bench.sh      (OXLAN_BUILD as for build.sh; builds what it needs)
#   OXLAN_BENCH_ARCH=i686 measures the 32-bit build; SEAL_BENCH_MB sets the payload size
set -euo pipefail
ROOT=$(cd "$(dirname "$0")/.." && pwd)
BUILD=$(realpath -m "${OXLAN_BUILD:-$ROOT/build}")
ARCH=${OXLAN_BENCH_ARCH:-x86_64}
WIN=$BUILD/$ARCH
WORK=$BUILD/bench-seal
MB=${SEAL_BENCH_MB:-200}
WINE=/usr/lib/wine/wine64
[ "$ARCH" = i686 ] && WINE=/usr/lib/wine/wine
[ -f "$WIN/build.ninja" ] || cmake -S "$ROOT" -B "$WIN" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_TOOLCHAIN_FILE="$ROOT/cmake/toolchain-$ARCH-w64-mingw32.cmake" >/dev/null
cmake --build "$WIN" --target setup setupenglish setupgerman setupcheck demo_dist >/dev/null

export WINEPREFIX=$WIN/wineprefix WINEDEBUG=-all HOME=$WIN/winehome
"$ROOT/cmake/wineprefix.sh" "$WINEPREFIX" "$HOME"
SERVER=
cleanup() { if [ -n "$SERVER" ]; then wineserver -k >/dev/null 2>&1 || true; fi; }
trap cleanup EXIT
# A server already running (a test run's) is used as it is and left running.
if wineserver -p </dev/null >/dev/null 2>&1; then SERVER=1; fi
$WINE cmd.exe /c exit 0 </dev/null >/dev/null 2>&1 || true
winpath() { echo "Z:${1//\//\\}"; }
best() { python3 -c "import sys; print(min(map(float, sys.argv[1:])))" "$@"; }
seconds() {  # the command's wall time in seconds
  local start end
  start=$(date +%s.%N)
  "$@" >/dev/null 2>&1 </dev/null
  end=$(date +%s.%N)
  python3 -c "print($end - $start)"
}

layout() {  # folder [payload-archive]
  rm -rf "$1"
  mkdir -p "$1"
  cp "$WIN/demo/dist/"* "$1/"
  cp "$WIN/bin/setup.exe" "$WIN/bin/setupenglish.dll" "$WIN/bin/setupgerman.dll" "$1/"
  if [ -n "${2:-}" ]; then cp "$2" "$1/setup.fil"; fi
  $WINE "$WIN/bin/setupcheck.exe" /MANIFEST "$(winpath "$1")" >/dev/null
}

mkdir -p "$WORK"
BIG=$WORK/payload.zip
if [ ! -f "$BIG" ] || [ "$(stat -c %s "$BIG")" -lt $((MB * 1000000)) ]; then
  python3 - "$BIG" "$MB" <<'PY'
import os, sys, zipfile
path, mb = sys.argv[1], int(sys.argv[2])
with zipfile.ZipFile(path, "w", zipfile.ZIP_STORED) as z:
    for i in range(mb // 10):
        z.writestr("data/part%03d.bin" % i, os.urandom(10 * 1024 * 1024))
PY
fi
layout "$WORK/big" "$BIG"
layout "$WORK/small"
files=()
while read -r _ _ _ name; do files+=("$WORK/big/${name%$'\r'}"); done < <(grep '^file ' "$WORK/big/setup.sig")
bytes=$(cat "${files[@]}" | wc -c)
small_bytes=$(grep '^file ' "$WORK/small/setup.sig" | awk '{ n += $2 } END { print n }')

verify() {  # folder: setup.exe /VERIFY /VERYSILENT, which must find it sound
  local rc=0
  $WINE "$1/setup.exe" /VERIFY /VERYSILENT </dev/null >/dev/null 2>&1 || rc=$?
  [ $rc -eq 0 ] || { echo "setup.exe /VERIFY ended with $rc on $1" >&2; exit 1; }
}
cat "${files[@]}" >/dev/null  # into the cache
setup=() small=() peer=()
for _ in 1 2 3; do
  setup+=("$(seconds verify "$WORK/big")")
  small+=("$(seconds verify "$WORK/small")")
  peer+=("$(seconds sha256sum "${files[@]}")")
done
s=$(best "${setup[@]}") b=$(best "${small[@]}") p=$(best "${peer[@]}")
python3 - "$s" "$b" "$p" "$bytes" "$small_bytes" "$ARCH" <<'PY'
import sys
s, b, p = float(sys.argv[1]), float(sys.argv[2]), float(sys.argv[3])
n, small, arch = int(sys.argv[4]), int(sys.argv[5]), sys.argv[6]
# The check's cost per 100 MB: the big folder's run less the small one's (the program's start
# and the demo's files), over the bytes between them.
net = (s - b) * 100e6 / (n - small)
print("manifest check of %.0f MB (%s build, under Wine):" % (n / 1e6, arch))
print("  setup.exe /VERIFY            %.3f s  (whole run; its start on the demo folder alone %.3f s)" % (s, b))
print("  setup.exe check per 100 MB   %.3f s  (whole run per 100 MB: %.3f s)" % (net, s * 100e6 / n))
print("  sha256sum, same files        %.3f s  (%.3f s per 100 MB)" % (p, p * 100e6 / n))
print("  ratio setup.exe / sha256sum  %.2f" % (s / p))
print("  goal: at most 0.5 s per 100 MB: %s" % ("met" if net <= 0.5 else "NOT met"))
PY
