#!/usr/bin/env bash
# Makes the demo's payload archives with Debian's zip:
#   make-payload.sh <source folder> <program notely.exe> <output folder>
# setup.fil holds the product (program, documents, settings), custom.fil the distributor's part.
set -euo pipefail
src=$1 program=$2 out=$3
stage=$out.stage
rm -rf "$stage" "$out/setup.fil" "$out/custom.fil" "$out/payload-stage"
mkdir -p "$stage/product" "$stage/custom"
cp -r "$src/payload/." "$stage/product/"
cp "$program" "$stage/product/notely.exe"
cp -r "$src/custom/." "$stage/custom/"
# -X: no extra attributes, -D: no directory entries; names keep their subfolders.
(cd "$stage/product" && zip -q -r -X -D "$out/setup.fil" .)
(cd "$stage/custom" && zip -q -r -X -D "$out/custom.fil" .)
cp "$src/dist/"* "$out/"
