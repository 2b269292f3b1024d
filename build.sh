#!/usr/bin/env bash
# Set-up, build, tests and demo of the setup program on Debian 12 (run as root).
#   ./build.sh main   install what is missing, build dist/ (only what ships and what the demo
#                     needs), install the demo product under Wine (in English and German, at 96
#                     and 144 DPI) and ship it as one signed download
#   ./build.sh test   install what is missing, build both architectures, run every test on each
# Environment: OXLAN_BUILD=<folder> builds elsewhere; OXLAN_SKIP_I686=1 builds and tests the
# 64-bit configuration only (a developer's quick run; CI runs both).
set -euo pipefail
cd "$(dirname "$0")"
ROOT=$PWD
MODE=${1:-main}
shift || true
# OXLAN_BUILD puts the build folders elsewhere (one per developer working in this tree).
BUILD=${OXLAN_BUILD:-$ROOT/build}
X64=$BUILD/x86_64
I686=$BUILD/i686

PACKAGES=(cmake ninja-build g++ wine wine64 g++-mingw-w64-x86-64-posix g++-mingw-w64-i686-posix
          binutils-mingw-w64-x86-64 binutils-mingw-w64-i686 libz-mingw-w64-dev googletest
          xvfb xauth imagemagick x11-utils zip unzip p7zip-full python3 python3-aiosmtpd
          ghostscript poppler-utils clang libclang-rt-14-dev zlib1g-dev liblnk-utils wine32:i386
          osslsigncode openssl)

install_packages() {
  local missing=()
  # The shipped setup.exe is 32-bit: Wine's 32-bit loader comes from Debian's i386 architecture.
  if ! dpkg --print-foreign-architectures | grep -qx i386; then
    dpkg --add-architecture i386
  fi
  for p in "${PACKAGES[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
  done
  if [ ${#missing[@]} -gt 0 ]; then
    echo "== installing: ${missing[*]}"
    export DEBIAN_FRONTEND=noninteractive
    apt-get update -qq
    apt-get install -y -qq --no-install-recommends "${missing[@]}"
  fi
}

configure_and_build() {  # dir toolchain
  local dir=$1 toolchain=$2
  if [ ! -f "$dir/build.ninja" ]; then
    cmake -S "$ROOT" -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
          -DCMAKE_TOOLCHAIN_FILE="$ROOT/cmake/$toolchain"
  fi
  # The main command builds what ships and what the demo needs (target ship), a test run all.
  local targets=()
  if [ "$MODE" = main ]; then targets=(--target ship); fi
  # The build stays warning-free: a test run refuses a build that warned (ninja prints the
  # compiler's messages only for what it compiles, so a clean clone sees every one).
  cmake --build "$dir" "${targets[@]}" 2>&1 | tee "$dir/build-output.txt"
  if [ "$MODE" = test ] && grep -q ': warning: ' "$dir/build-output.txt"; then
    echo "== the build in $dir has compiler warnings:" >&2
    grep ': warning: ' "$dir/build-output.txt" >&2
    return 1
  fi
}

build_dist() {
  configure_and_build "$I686" toolchain-i686-w64-mingw32.cmake
  configure_and_build "$X64" toolchain-x86_64-w64-mingw32.cmake
  rm -rf "$ROOT/dist"
  # The 32-bit program is the one that ships: only it loads a product's 32-bit hook library,
  # and it runs on 32-bit and 64-bit Windows alike. The 64-bit one is for 64-bit hook libraries.
  cmake --install "$I686" --prefix "$ROOT/dist" >/dev/null
  cmake --install "$X64" --prefix "$ROOT/dist/x64" >/dev/null
  echo "== dist/: $(cd "$ROOT/dist" && ls | tr '\n' ' ')"
  echo "== dist/x64/: $(cd "$ROOT/dist/x64" && ls | tr '\n' ' ')"
  file "$ROOT/dist/setup.exe" "$ROOT/dist/x64/setup.exe" | sed "s|$ROOT/||"
  # Stripped; the debugging information stays beside each build (bin/<file>.debug).
  (cd "$ROOT/dist" && ls -l setup.exe setupenglish.dll setupgerman.dll tools/*.exe | awk '{print "== " $5 " bytes " $NF}')
}

# Processes a session started; they are stopped when it ends and when the script ends.
XVFB_PID=
stop_session() {
  if [ -n "${WINEPREFIX:-}" ]; then WINEPREFIX=$WINEPREFIX wineserver -k >/dev/null 2>&1 || true; fi
  if [ -n "$XVFB_PID" ]; then kill "$XVFB_PID" 2>/dev/null || true; wait "$XVFB_PID" 2>/dev/null || true; fi
  XVFB_PID=
  unset WINEPREFIX
}
trap stop_session EXIT

start_session() {  # build dir: its own prefix, its own X display, one persistent Wine server
  local dir=$1
  WINE=$(sed -n 's/^loader=//p' "$dir/wine-run.sh")
  [ -x "$WINE" ] || { echo "== no Wine loader named in $dir/wine-run.sh" >&2; return 1; }
  "$ROOT/cmake/wineprefix.sh" "$dir/wineprefix" "$dir/winehome"
  export WINEPREFIX=$dir/wineprefix WINEDEBUG=-all HOME_FOR_WINE=$dir/winehome WINE
  local n=90
  while [ -e /tmp/.X11-unix/X$n ] || [ -e /tmp/.X$n-lock ]; do n=$((n + 1)); done
  # Room for the wizard at 192 DPI (twice its size at 96); the pilot's shots keep only the windows.
  Xvfb :$n -screen 0 1600x1200x24 -nolisten tcp >/dev/null 2>&1 &
  XVFB_PID=$!
  export DISPLAY=:$n
  for _ in $(seq 50); do [ -e /tmp/.X11-unix/X$n ] && break; sleep 0.1; done
  HOME=$dir/winehome wineserver -p </dev/null >/dev/null 2>&1
  # The first program starts Wine's own background processes; they inherit its standard
  # streams, so start them here with none, or they hold the test runner's pipes open.
  HOME=$dir/winehome $WINE cmd.exe /c exit 0 </dev/null >/dev/null 2>&1 || true
}

run_suite() {  # build dir, ctest arguments: every test program of one architecture
  local dir=$1 rc=0
  shift
  start_session "$dir"
  echo "== running the tests of $(basename "$dir") under $WINE"
  ctest --test-dir "$dir" --output-on-failure --no-tests=error -j2 "$@" || rc=$?
  stop_session
  return $rc
}

case "$MODE" in
  main)
    install_packages
    build_dist
    start_session "$I686"
    "$ROOT/demo/run-demo.sh" "$ROOT/dist" "$I686"
    # The same pages in German, and in both languages at 150 % scaling (docs/screens/demo-*).
    for variant in GER:96 ENGL:144 GER:144; do
      DEMO_LANG=${variant%:*} DEMO_DPI=${variant#*:} "$ROOT/demo/run-demo.sh" "$ROOT/dist" "$I686"
    done
    "$ROOT/setup/demo-verbs.sh" "$ROOT/dist"
    "$ROOT/demo/bundle-demo.sh" "$ROOT/dist" "$I686"
    ;;
  test)
    install_packages
    failed=()
    # Both suites run even when the first fails, so one run shows every failure.
    if [ -z "${OXLAN_SKIP_I686:-}" ]; then
      configure_and_build "$I686" toolchain-i686-w64-mingw32.cmake
    fi
    configure_and_build "$X64" toolchain-x86_64-w64-mingw32.cmake
    # Further arguments go to ctest, for instance -R test_strings.
    if [ -z "${OXLAN_SKIP_I686:-}" ]; then run_suite "$I686" "$@" || failed+=(i686); fi
    run_suite "$X64" "$@" || failed+=(x86_64)
    # With no test selection, the archive reader's native tests and a fuzz smoke run follow.
    if [ $# -eq 0 ]; then "$ROOT/archive/run-native-tests.sh" "$BUILD" || failed+=(native); fi
    if [ ${#failed[@]} -gt 0 ]; then
      echo "== FAILED: ${failed[*]}" >&2
      exit 1
    fi
    ;;
  *)
    echo "usage: $0 main|test" >&2
    exit 2
    ;;
esac
