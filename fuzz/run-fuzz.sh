#!/usr/bin/env bash
# Builds the archive and setup.cfg fuzz targets with clang (AddressSanitizer, UndefinedBehaviorSanitizer,
# libFuzzer) and runs each for the given seconds; a finding stops the run with exit code 1.
#   fuzz/run-fuzz.sh [seconds per target] [build folder]
set -euo pipefail
ROOT=$(cd "$(dirname "$0")/.." && pwd)
SECONDS_EACH=${1:-5}
BUILD=${2:-$ROOT/build-fuzz}
mkdir -p "$BUILD" && BUILD=$(cd "$BUILD" && pwd)  # the targets run from their own folders
if [ ! -f "$BUILD/build.ninja" ]; then
  CC=clang CXX=clang++ cmake -S "$ROOT" -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DOXLAN_FUZZ=ON \
    -DCMAKE_C_FLAGS="-fsanitize=address,undefined,fuzzer-no-link -fno-sanitize-recover=all" \
    -DCMAKE_CXX_FLAGS="-fsanitize=address,undefined,fuzzer-no-link -fno-sanitize-recover=all" >/dev/null
fi
TARGETS=(fuzz_archive fuzz_names fuzz_stored fuzz_unshrink fuzz_unreduce fuzz_explode fuzz_inflate fuzz_inflate_zlib
         fuzz_setupcfg)
cmake --build "$BUILD" --target "${TARGETS[@]}" fuzz_make_seeds -- -j2 >/dev/null
CORPUS=$BUILD/corpus
"$BUILD/bin/fuzz_make_seeds" "$CORPUS" >/dev/null
# The checker starts from the demo's table files.
mkdir -p "$CORPUS/fuzz_setupcfg" && cp "$ROOT/demo/dist/"*.cfg "$CORPUS/fuzz_setupcfg/"
for t in "${TARGETS[@]}"; do
  mkdir -p "$CORPUS/$t" "$BUILD/findings/$t"
  # Inputs of earlier findings run first, every time (new units go to the first folder only).
  regressions=()
  [ -d "$ROOT/fuzz/regressions/$t" ] && regressions=("$ROOT/fuzz/regressions/$t")
  log=$BUILD/findings/$t.log
  if ! (cd "$BUILD/findings/$t" && "$BUILD/bin/$t" -max_total_time="$SECONDS_EACH" -max_len=65536 \
          -timeout=10 -rss_limit_mb=2048 -print_final_stats=1 "$CORPUS/$t" "${regressions[@]}" >"$log" 2>&1); then
    echo "== $t: FINDING (see $log and $BUILD/findings/$t)"
    tail -30 "$log"
    exit 1
  fi
  runs=$(grep -o 'stat::number_of_executed_units: *[0-9]*' "$log" | grep -o '[0-9]*$' || echo "?")
  cov=$(grep -E '^#[0-9]+' "$log" | tail -1 | grep -o 'cov: [0-9]*' || echo "cov: ?")
  ft=$(grep -E '^#[0-9]+' "$log" | tail -1 | grep -o 'ft: [0-9]*' || echo "ft: ?")
  echo "== $t: $runs executions in ${SECONDS_EACH}s, $cov edges, $ft features, no finding"
done
