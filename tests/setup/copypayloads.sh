#!/bin/sh
# Payload archives of the copy step tests, made with Info-ZIP's zip into the folder $1:
#   main.zip     readme.txt, prot.txt, ask.txt, bin/dummy.tmp, data/more.txt (deflated)
#   custom.zip   prot.txt with other contents
#   corrupt.zip  good.txt, then bad.txt stored with one byte changed (its CRC no longer matches)
#   empty.zip    one empty file
#   many.zip     big.txt (10,000 bytes), then 300 files of one byte (progress steps repeat)
set -e
out=$1
work=$out/payload-sources
rm -rf "$work" && mkdir -p "$work/main/bin" "$work/main/data" "$work/custom" "$work/corrupt" "$work/empty" \
  "$work/many/small"
cd "$work/main"
printf 'readme of the product\n' > readme.txt
printf 'protected file from setup.fil\n' > prot.txt
printf 'ask-list file from setup.fil\n' > ask.txt
printf 'placeholder\n' > bin/dummy.tmp
printf 'more data of the product, more data of the product\n' > data/more.txt
rm -f "$out/main.zip" && zip -q -D -9 "$out/main.zip" readme.txt prot.txt ask.txt bin/dummy.tmp data/more.txt
cd "$work/custom"
printf 'protected file from custom.fil\n' > prot.txt
rm -f "$out/custom.zip" && zip -q -D "$out/custom.zip" prot.txt
cd "$work/corrupt"
printf 'good contents\n' > good.txt
printf 'BADBYTES-of-the-entry\n' > bad.txt
rm -f "$out/corrupt.zip" && zip -q -D -0 "$out/corrupt.zip" good.txt bad.txt
python3 - "$out/corrupt.zip" <<'PY'
import sys
path = sys.argv[1]
data = open(path, 'rb').read()
at = data.index(b'BADBYTES')
open(path, 'wb').write(data[:at] + b'X' + data[at + 1:])
PY
cd "$work/empty"
: > empty.txt
rm -f "$out/empty.zip" && zip -q -D "$out/empty.zip" empty.txt
cd "$work/many"
head -c 10000 /dev/zero | tr '\0' 'b' > big.txt
i=0
while [ $i -lt 300 ]; do printf 's' > small/$i.txt; i=$((i + 1)); done
rm -f "$out/many.zip" && (echo big.txt; ls small/*.txt) | zip -q -D "$out/many.zip" -@
