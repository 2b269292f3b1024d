#!/usr/bin/env bash
# The native (Linux) side of the archive reader's tests: builds the platform-free code with the
# host compiler, runs its tests (real-program archives compared with Debian's unzip among them),
# then runs every fuzz target briefly as a smoke test.
#   archive/run-native-tests.sh [build folder]   (default: build; uses <folder>/native and /fuzz)
# OXLAN_FUZZ_SECONDS sets the seconds per fuzz target (default 3).
set -euo pipefail
ROOT=$(cd "$(dirname "$0")/.." && pwd)
BUILD=${1:-$ROOT/build}
NATIVE=$BUILD/native
if [ ! -f "$NATIVE/build.ninja" ]; then
  cmake -S "$ROOT" -B "$NATIVE" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
fi
cmake --build "$NATIVE"
echo "== native archive, checker and packer tests"
ctest --test-dir "$NATIVE" -L "archive|check|bundle" --output-on-failure --no-tests=error
echo "== archive fuzz targets, ${OXLAN_FUZZ_SECONDS:-3} s each"
"$ROOT/fuzz/run-fuzz.sh" "${OXLAN_FUZZ_SECONDS:-3}" "$BUILD/fuzz"
