#!/usr/bin/env bash
# Archive benchmark, in one run:
#  1. decoding throughput of the native reader (zip_decode_bench) against Debian's "unzip -p"
#     on the same payload (>= 100 MB in >= 5,000 files, deflated by Debian's zip); goal >= 2.0;
#     and the reader's deflate decoding with CRC against zlib's raw inflate + crc32 and
#     libdeflate's decompression + CRC over the same members in memory (zip_peer_bench; goal
#     reader / libdeflate <= 1.10); libdeflate-dev is installed here when missing;
#  2. UNZIPPER extracting the first 1,000 and 10,000 entries of an archive (>= 10,000 files,
#     50 to a folder) one entry per call under Wine, as the copy step does; goal: the ratio of
#     the times at most 11.
# Decoding figures are the best of three runs, extraction figures the best and the median of
# five. On a shared machine wall-clock times swing widely, so the decoding ratio is taken from
# processor time (user + system) and the wall times are shown.
#   bench/zip_bench.sh        (OXLAN_BUILD as for build.sh; builds what it needs;
#                              OXLAN_BENCH_ARCH=i686 runs the Wine part on the 32-bit build)
set -euo pipefail
ROOT=$(cd "$(dirname "$0")/.." && pwd)
BUILD=${OXLAN_BUILD:-$ROOT/build}
NATIVE=$BUILD/native
# OXLAN_BENCH_ARCH=i686 runs the Windows programs of the 32-bit build (the shipped one).
ARCH=${OXLAN_BENCH_ARCH:-x86_64}
WIN=$BUILD/$ARCH
WORK=$BUILD/bench-zip
mkdir -p "$WORK"

# The peers of the decoding comparison, for this benchmark only.
if ! dpkg-query -W -f='${Status}' libdeflate-dev 2>/dev/null | grep -q "install ok installed"; then
  DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends libdeflate-dev >/dev/null
  rm -f "$NATIVE/build.ninja"  # configure again, so that the library is found
fi
[ -f "$NATIVE/build.ninja" ] || cmake -S "$ROOT" -B "$NATIVE" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$NATIVE" --target zip_decode_bench zip_peer_bench >/dev/null
[ -f "$WIN/build.ninja" ] || cmake -S "$ROOT" -B "$WIN" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_TOOLCHAIN_FILE="$ROOT/cmake/toolchain-$ARCH-w64-mingw32.cmake" >/dev/null
cmake --build "$WIN" --target zip_unzipper_bench >/dev/null

make_archive() {  # name megabytes files [stage folder, files per folder]
  if [ ! -f "$WORK/$1.zip" ]; then
    python3 "$ROOT/bench/zip_payload.py" "$WORK/$1.list" "$2" "$3" "${@:4}" >/dev/null
    (cd / && zip -q "$WORK/$1.zip" -@ < "$WORK/$1.list")
  fi
}
make_archive payload 110 5000
# Folders of 50 files: the figure shows how the reader scales, not how Wine's folders do.
make_archive many 60 10500 "$WORK/stage" 50
echo "== payload: $(unzip -Zt "$WORK/payload.zip")"

TIMEFORMAT='%R %U %S'
best() {  # command...: prints "wall cpu" of the run with the least processor time
  local result="" t
  for _ in 1 2 3; do
    t=$( { time "$@" >/dev/null 2>&1; } 2>&1 )
    result+="$t"$'\n'
  done
  python3 -c "import sys; r=[list(map(float,l.split())) for l in sys.stdin if l.strip()]; \
w,u,s=min(r,key=lambda x:x[1]+x[2]); print(w, u+s)" <<<"$result"
}
bytes=$(unzip -Zt "$WORK/payload.zip" | grep -o '[0-9]* bytes uncompressed' | grep -o '^[0-9]*')
read -r ours_wall ours_cpu < <(best "$NATIVE/bin/zip_decode_bench" "$WORK/payload.zip")
read -r peer_wall peer_cpu < <(best unzip -p "$WORK/payload.zip")
python3 - "$bytes" "$ours_wall" "$ours_cpu" "$peer_wall" "$peer_cpu" <<'PY'
import sys
b, ow, oc, pw, pc = int(sys.argv[1]), *map(float, sys.argv[2:])
print("== decoding %.1f MB: reader %.0f MB/s (cpu %.2f s, wall %.2f s), unzip -p %.0f MB/s (cpu %.2f s, wall %.2f s)"
      % (b / 1e6, b / 1e6 / oc, oc, ow, b / 1e6 / pc, pc, pw))
print("== decoding ratio reader/unzip: %.2f (goal >= 2.0; wall-clock ratio %.2f)" % (pc / oc, pw / ow))
PY

peers=$("$NATIVE/bin/zip_peer_bench" "$WORK/payload.zip" 5)
echo "== $(echo "$peers" | head -1)"
echo "== decoding with CRC, $(echo "$peers" | tail -1) (goal <= 1.10)"

WINE=/usr/lib/wine/wine64
[ "$ARCH" = i686 ] && WINE=/usr/lib/wine/wine
export WINEPREFIX=$WIN/wineprefix WINEDEBUG=-all HOME=$WIN/winehome
"$ROOT/cmake/wineprefix.sh" "$WINEPREFIX" "$HOME"
# One persistent Wine server, its background processes started before the first timed run:
# otherwise they start beside the first runs and the short ones pay for them.
# A server already running (a test run's) is used as it is and left running.
if wineserver -p </dev/null >/dev/null 2>&1; then trap 'wineserver -k >/dev/null 2>&1 || true' EXIT; fi
$WINE cmd.exe /c exit 0 </dev/null >/dev/null 2>&1 || true
DEST_ROOT=/dev/shm
[ -d "$DEST_ROOT" ] && [ -w "$DEST_ROOT" ] || DEST_ROOT=$WORK
DEST=$DEST_ROOT/oxlan-zip-bench-$$
winpath() { echo "Z:${1//\//\\}"; }
declare -A times
for n in 1000 10000; do times[$n]=""; done
firsts=""
for _ in 1 2 3 4 5; do
  for n in 1000 10000; do
    rm -rf "$DEST"
    out=$(ZIP_BENCH_STEPS=1 $WINE "$WIN/bin/zip_unzipper_bench.exe" "$(winpath "$WORK/many.zip")" \
            "$n" "$(winpath "$DEST")" 2>/dev/null | tr -d '\r')
    line=$(echo "$out" | grep '^entries')
    case "$line" in *"failed 0"*) ;; *) echo "zip_unzipper_bench failed: $out" >&2; exit 1 ;; esac
    times[$n]+="$(echo "$line" | sed 's/.*extraction \([0-9.]*\) s.*/\1/') "
    [ "$n" = 10000 ] && firsts+="$(echo "$out" | grep '^  1000 entries' | sed 's/.*after \([0-9.]*\) s/\1/') "
  done
done
native=""
for _ in 1 2 3; do
  for n in 1000 10000; do
    rm -rf "$DEST"
    native+="$("$NATIVE/bin/zip_decode_bench" "$WORK/many.zip" "$n" "$DEST" | sed 's/.*extraction \([0-9.]*\) s.*/\1/') "
  done
done
rm -rf "$DEST"
python3 - "${times[1000]}" "${times[10000]}" "$firsts" "$native" <<'PY'
import statistics
import sys
runs = [list(map(float, a.split())) for a in sys.argv[1:4]]
a, b = min(runs[0]), min(runs[1])
ma, mb = statistics.median(runs[0]), statistics.median(runs[1])
# The same run's first 1,000 entries: the machine's load changes less within one run.
pairs = sorted(zip(runs[1], runs[2]))
inner = pairs[0][0] / pairs[0][1]
print("== UNZIPPER under Wine, one entry per call: 1,000 entries %.2f s, 10,000 entries %.2f s (best of 5 each;"
      " medians %.2f s and %.2f s)" % (a, b, ma, mb))
# The best of a short run gains more from a quiet moment than the best of a long one, so the
# medians are shown beside the best times.
print("== extraction ratio 10,000/1,000: %.2f of the best times, %.2f of the medians, %.2f within the fastest"
      " 10,000-entry run (goal <= 11)" % (b / a, mb / ma, inner))
n = list(map(float, sys.argv[4].split()))
na, nb = min(n[0::2]), min(n[1::2])
print("== the same calls natively (reader only, no Wine): 1,000 entries %.2f s, 10,000 entries %.2f s, ratio %.2f"
      % (na, nb, nb / na))
PY
