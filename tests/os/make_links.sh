#!/bin/sh
# Builds the tree with symbolic links that the directory tests walk; Wine shows these links
# as folders with the reparse-point attribute. Run natively before test_osysdir.
set -e
root=$1
rm -rf "$root"
mkdir -p "$root/outside" "$root/tree/sub"
echo keep > "$root/outside/keep.txt"
echo f > "$root/tree/f.txt"
echo g > "$root/tree/sub/g.txt"
ln -s ../outside "$root/tree/dirlink"
ln -s outside "$root/toplink"
