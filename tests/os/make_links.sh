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
# Deeper in the tree, another folder link. (No link to a file: Wine shows it as a plain file
# and deletes what it leads to.)
ln -s ../../outside "$root/tree/sub/deeplink"
ln -s outside "$root/toplink"
