#!/bin/sh
# The payloads of the files-in-use scenarios, made with Info-ZIP's zip into the folder $3 from
# the holder program $1 and its library $2: holder1.fil holds them as built, holder2.fil a newer
# version of both (a line appended to each, which the loader ignores).
set -e
out=$3
work=$out/holder-payloads
rm -rf "$work" && mkdir -p "$work/1" "$work/2"
cp "$1" "$work/1/holder.exe" && cp "$2" "$work/1/holderlib.dll"
cp "$1" "$work/2/holder.exe" && cp "$2" "$work/2/holderlib.dll"
printf 'version 2\n' >> "$work/2/holder.exe"
printf 'version 2\n' >> "$work/2/holderlib.dll"
for v in 1 2; do
  (cd "$work/$v" && rm -f "$out/holder$v.fil" && zip -q -D "$out/holder$v.fil" holder.exe holderlib.dll)
done
