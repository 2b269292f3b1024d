#!/usr/bin/env bash
# Builds logitbench and runs it under Wine: the cost of Logit with the log off against an empty
# function call, measured in the same run.   bench/logitbench.sh [calls per round]
# Environment: OXLAN_BUILD=<folder> as for build.sh (default: build/ of the tree).
set -euo pipefail
ROOT=$(cd "$(dirname "$0")/.." && pwd)
X64=${OXLAN_BUILD:-$ROOT/build}/x86_64
if [ ! -f "$X64/build.ninja" ]; then
  cmake -S "$ROOT" -B "$X64" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
        -DCMAKE_TOOLCHAIN_FILE="$ROOT/cmake/toolchain-x86_64-w64-mingw32.cmake" >/dev/null
fi
cmake --build "$X64" --target logitbench >/dev/null
"$ROOT/cmake/wineprefix.sh" "$X64/wineprefix" "$X64/winehome"
WINEPREFIX=$X64/wineprefix WINEDEBUG=-all HOME=$X64/winehome \
  /usr/lib/wine/wine64 "$X64/bin/logitbench.exe" "$@" | tr -d '\r'
